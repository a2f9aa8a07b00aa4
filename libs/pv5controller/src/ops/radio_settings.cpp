#include <pv5controller/events.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/radio/pv5_radio.h>
#include <tansy/text.h>

#include <algorithm>
#include <cctype>

#include "ops/guarded.h"
#include "ops/port_list.h"

namespace pv5controller {
namespace {

constexpr int rename_tries = 4;
constexpr auto destination = nusa::LogDestination::file_and_console;

/// Logs why a request can never succeed. True, because another try is no use.
bool drop(const std::string& reason) {
  nusa::log_error(reason, destination);
  return true;
}

std::optional<std::string> checked_name(const std::string& requested) {
  if (const auto fault = radio_name_fault(requested)) {
    std::string reason(*fault);
    reason.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(reason.front())));
    drop(reason);
  }
  return to_radio_name(requested);
}

/// For a modem in command mode. Returns the step that failed, if any.
std::optional<std::string> store_name(PV5RadioInterface& radio, comm_option& port,
                                      const std::string& name) {
  if (radio.set_node_identifier(port, name) != 0) return "set node identifier";
  if (radio.send_AT_command(port, AtCommand::write) != 0) return "store node identifier";
  return std::nullopt;
}

bool rename_server(PV5RadioInterface& radio, comm_option& port, const std::string& name) {
  const std::string server = "server radio on port " + port.get_port_num();
  nusa::log_info("Renaming " + server, destination);

  std::optional<std::string> failed_step = "enter command mode";
  if (radio.enter_command_mode_digi_SX(port) == 0) {
    failed_step = store_name(radio, port, name);
    radio.send_AT_command(port, AtCommand::leave_command_mode);
  }
  if (failed_step) {
    radio.log_radio_error("Failed to " + *failed_step + " for " + server, port,
                          nusa::current_network, true);
    return false;
  }
  nusa::log_info("Successfully renamed " + server + " to " + name, destination);
  return true;
}

bool rename_client(const Devices& devices, comm_option& port, const std::string& uuid,
                   const std::string& name) {
  const auto found = std::ranges::find(port.networks, uuid, &comm_option::network::get_client_uuid);
  if (found == port.networks.end()) {
    return drop("Client UUID " + uuid + " not found in PV5 zones connected to port " +
                port.get_port_num());
  }
  const auto network = static_cast<int>(found - port.networks.begin());
  if (!devices.select_network(port, network,
                              tansy::cat("Failed to set client address for network ", network))) {
    return false;
  }
  if (devices.modules().radio_send_set_radio_name_packet(port, name) != exchange_code::ok) {
    devices.radio().log_radio_error("Failed to set radio name for client " + uuid + " to " + name,
                                    port, network, false);
    return false;
  }
  nusa::log_info("Successfully renamed client radio " + uuid + " to " + name, destination);
  return true;
}

}  // namespace

// A radio that is to be read or configured is plugged into the first port, whatever the
// configuration says of that port.
void TransmitOpManager::get_radio_config_msg_ui() {
  const auto config = devices_.radio().get_radio_config(ports.empty() ? nullptr : &ports.front());
  clear_op(GetRadioConfig);
  publish_event(devices_.publisher, topic::get_radio_config, config);
}

void TransmitOpManager::set_client_radio_config() {
  auto config = take_request(SetRadioConfig, client_radio_config_);
  nusa::ClientRadioConfigMsg result;
  if (const auto name = checked_name(config.name()); name && !ports.empty()) {
    config.set_name(*name);
    result = devices_.radio().set_client_radio_config(config, &ports.front());
    // The radio now has the broadcast destination.
    ports.front().set_current_dest_addr(unknown_destination);
  }
  publish_event(devices_.publisher, topic::set_radio_config, result);
  finish_request(SetRadioConfig);
}

void TransmitOpManager::configure_set_radio_name_transmit_ops(const std::string& radio_uuid,
                                                              const std::string& name,
                                                              const std::string& server_port) {
  const std::lock_guard lock(request_mutex_);
  radio_name_requests_.push_back({radio_uuid, name, server_port});
  set_op(SetRadioName);
}

void TransmitOpManager::radio_set_node_identifier_from_uuid() {
  const auto request = first_queued(SetRadioName, radio_name_requests_);
  if (!request) {
    nusa::log_error("Attempted name change with empty queue.", destination);
    return;
  }
  finish_rename_request(*request, !guarded("Renaming", [&] { return rename_radio(*request); }));
}

bool TransmitOpManager::rename_radio(const Set_Radio_Name_Data& request) {
  comm_option* port = find_port(ports, request.server_port);
  if (!port) return drop("Server port " + request.server_port + " not found in comm_ports");
  if (!port->is_pv5_radio())
    return drop("Port " + request.server_port + " is not a digi radio port");
  const auto name = checked_name(request.name);
  if (!name) return true;
  if (request.radio_uuid.empty()) return rename_server(devices_.radio(), *port, *name);
  return rename_client(devices_, *port, request.radio_uuid, *name);
}

void TransmitOpManager::finish_rename_request(const Set_Radio_Name_Data& request, bool failed) {
  const bool again = failed && may_try_again(SetRadioName, rename_tries);
  if (failed && !again) {
    drop("Name change to " + request.name +
         " failed too many times. Check comm device connections.");
  }
  advance_queue(SetRadioName, radio_name_requests_, !again);
  sleep_unless_stopped(pause_after_queued_request);
}

}  // namespace pv5controller

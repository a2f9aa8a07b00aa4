// Choosing the client that the modem talks to, and finding the clients.
#include <pv5controller/clock.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/radio/pv5_radio.h>
#include <pv5controller/util/utilities.h>
#include <tansy/text.h>

#include <algorithm>

#include "radio/modem_replies.h"

namespace pv5controller {
namespace {

using digi_radio = PV5RadioInterface::digi_radio;

constexpr std::uint8_t selection_failed = 0xFF;
constexpr int discovery_attempts = 4;

bool is_address_half(std::string_view half) {
  return half.size() == address_half_size && !address_digits(half).empty();
}

bool lacks_address(const digi_radio& radio) {
  return radio.address().find_first_not_of('\0') == std::string::npos;
}

std::string to_client_uuid(const std::string& address) {
  if (is_utf8(address)) return address;
  const std::string problem = "Errors encountered when decoding client radio UUID.";
  nusa::log_warning(problem, nusa::LogDestination::none);
  nusa::log_warning(problem +
                        " Client radio address contains non UTF-8 sequences. Replacing those "
                        "sequences with the Unicode replacement character (U+FFFD)",
                    nusa::LogDestination::file_and_console);
  return to_utf8_with_fallback(address);
}

}  // namespace

int PV5RadioInterface::send_destination(comm_option& port, std::string_view high,
                                        std::string_view low) {
  int result = enter_command_mode_digi_SX(port);
  result |= digi_radio_send_AT_command(port, tansy::cat("ATDH", address_digits(high), '\r'));
  result |= digi_radio_send_AT_command(port, tansy::cat("ATDL", address_digits(low), '\r'));
  result |= send_AT_command(port, AtCommand::apply);
  result |= send_AT_command(port, AtCommand::leave_command_mode);
  return result;
}

std::uint8_t PV5RadioInterface::set_dest_address(comm_option& port, std::string_view high,
                                                 std::string_view low) {
  if (!is_address_half(high) || !is_address_half(low)) return selection_failed;
  const std::string address = tansy::cat(high, low);
  const unsigned power_cycle = power_cycles_;
  const bool already_selected = address == port.get_current_dest_addr() &&
                                address != unknown_destination &&
                                port.selected_at_power_cycle == power_cycle;
  if (already_selected) return 0;

  const bool selected = send_destination(port, high, low) == 0;
  // After a failure the modem may still point at the previous client.
  port.set_current_dest_addr(selected ? address : unknown_destination);
  port.selected_at_power_cycle = power_cycle;
  return selected ? 0 : selection_failed;
}

int PV5RadioInterface::set_dest_address(comm_option& port, int network) {
  if (network < 0 || network >= std::ssize(port.networks)) return selection_failed;
  const std::string uuid = port.networks[network].get_client_uuid();
  if (uuid.size() < 2 * address_half_size) return selection_failed;
  return set_dest_address(port, uuid.substr(0, address_half_size),
                          uuid.substr(address_half_size, address_half_size));
}

std::uint8_t PV5RadioInterface::SetNetwork(comm_option& port, std::uint8_t network) {
  if (!port.is_pv5_radio()) return 0;
  if (network >= port.networks.size()) return 1;
  return static_cast<std::uint8_t>(set_dest_address(port, network));
}

int PV5RadioInterface::set_global_broadcast(comm_option& port) {
  if (!port.is_pv5_radio()) return 0;
  if (set_dest_address(port, "00000000", "0000FFFF") == 0) return 1;
  log_radio_error(
      "Failed to set server on " + port.get_port_num_plaintext() + " to global broadcast.", port,
      nusa::current_network, true);
  return 0;
}

int PV5RadioInterface::store_address_half(std::string& half, std::string_view reply) {
  if (address_digits(reply).empty()) return -1;
  const std::lock_guard lock(mutex_);
  half = reply;
  half.resize(address_half_size);
  return 0;
}

int PV5RadioInterface::get_server_addr(comm_option& port) {
  enter_command_mode_digi_SX(port);
  int result = send_AT_command_with_retries(port, AtCommand::serial_high);
  result |= send_AT_command_with_retries(port, AtCommand::serial_low);
  result |= send_AT_command_with_retries(port, AtCommand::leave_command_mode);
  return result;
}

std::string PV5RadioInterface::get_source_addr(bool high) const {
  const std::lock_guard lock(mutex_);
  return high ? source_addr_high_ : source_addr_low_;
}

int PV5RadioInterface::network_discovery(comm_option& port) {
  enter_command_mode_digi_SX(port);
  send_AT_command_with_retries(port, AtCommand::discover);
  return send_AT_command_with_retries(port, AtCommand::leave_command_mode);
}

bool PV5RadioInterface::all_radio_addr_utf8() const {
  const std::lock_guard lock(mutex_);
  return !discovered_radios_.empty() &&
         std::ranges::all_of(discovered_radios_, is_utf8, &digi_radio::address);
}

bool PV5RadioInterface::discover_radios(comm_option& port, const std::atomic<bool>& keep_going) {
  for (int attempt = 0; attempt < discovery_attempts && keep_going && !stop_requested();
       ++attempt) {
    network_discovery(port);
    if (all_radio_addr_utf8()) return true;
  }
  return false;
}

std::vector<std::string> PV5RadioInterface::keep_radios_with_address() {
  const std::lock_guard lock(mutex_);
  std::erase_if(discovered_radios_, lacks_address);
  std::vector<std::string> addresses;
  for (const digi_radio& radio : discovered_radios_) addresses.push_back(radio.address());
  return addresses;
}

int PV5RadioInterface::getNetworks(comm_option& port, const std::atomic<bool>& keep_going) {
  if (!discover_radios(port, keep_going)) set_discovered_radios({});
  const std::vector<std::string> addresses = keep_radios_with_address();
  RadioSyncClientTable(port, addresses);
  return static_cast<int>(addresses.size());
}

void PV5RadioInterface::RadioSyncClientTable(comm_option& port,
                                             const std::vector<std::string>& addresses) {
  port.networks.resize(std::max(port.networks.size(), addresses.size()));
  for (std::size_t index = 0; index < addresses.size(); ++index) {
    port.networks[index].set_atn_number(comm_option::network::no_atn_number);
    port.networks[index].set_client_uuid(to_client_uuid(addresses[index]));
  }
}

std::string PV5RadioInterface::radio_id_string(std::uint8_t index) const {
  const std::lock_guard lock(mutex_);
  return index < discovered_radios_.size() ? discovered_radios_[index].node_identifier : "";
}

void PV5RadioInterface::set_discovered_radios(std::vector<digi_radio> radios) {
  const std::lock_guard lock(mutex_);
  discovered_radios_ = std::move(radios);
}

void PV5RadioInterface::clear_digi_radio_struct(const std::vector<comm_option>& ports) {
  if (std::ranges::any_of(ports, &comm_option::is_pv5_radio)) set_discovered_radios({});
}

}  // namespace pv5controller

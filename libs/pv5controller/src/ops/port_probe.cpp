#include "ops/port_probe.h"

#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/panel/lcd.h>
#include <pv5controller/radio/pv3_radio.h>
#include <pv5controller/radio/pv5_radio.h>
#include <pv5controller/util/utilities.h>
#include <r3700/factories.h>
#include <tansy/text.h>

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr auto count_showing_time = 1500ms;
constexpr auto server_address_timeout = 9s;
constexpr std::uint8_t server_address_retries = 4;

bool sole_network_answers(R3700Manager& modules, comm_option& port) {
  return port.is_pv3() ? modules.IdentifyThinDriverAddress(port, first_driver_address)
                       : modules.pv5_identify_network(port);
}

std::uint8_t count_networks(const Devices& devices, comm_option& port, bool rebuild,
                            const std::atomic<bool>& keep_going) {
  if (port.is_pv5_radio()) {
    const int count = devices.radio().getNetworks(port, keep_going);
    port.set_current_dest_addr(unknown_destination);
    return static_cast<std::uint8_t>(count);
  }
  if (port.is_radio()) {
    if (const std::uint8_t count = devices.legacy_radio().getNetworks(port, rebuild)) return count;
  }
  if (!sole_network_answers(devices.modules(), port)) return 0;
  if (port.networks.empty()) port.add_network();
  return 1;
}

}  // namespace

void show_network_count(const Devices& devices, std::uint8_t count, std::string_view second_line) {
  devices.lcd().put1(tansy::cat(Hex2Char(count), " NETWORKS FOUND"));
  devices.lcd().put2(second_line);
}

std::uint8_t find_networks(const Devices& devices, comm_option& port, bool show, bool rebuild,
                           const std::atomic<bool>& keep_going) {
  const std::uint8_t count = count_networks(devices, port, rebuild, keep_going);
  if (show) {
    show_network_count(devices, count, " ");
    devices.modules().idle_for(count_showing_time);
  }
  return count;
}

std::uint8_t TransmitOpManager::RadioGetNetworks(comm_option& port, bool show, bool rebuild) {
  const std::atomic<bool> keep_going = true;
  std::uint8_t count = 0;
  run_as_operation("Network search",
                   [&] { count = find_networks(devices_, port, show, rebuild, keep_going); });
  return count;
}

std::uint8_t TransmitOpManager::GetR3700CommType(comm_option& port) {
  const int legacy_radio = devices_.legacy_radio().LookForRadio(port);
  if (legacy_radio == 0) return comm_type::undecided;

  port.set_radio(legacy_radio > 0 || devices_.radio().detect(port) != 0);
  if (port.is_radio()) {
    port.set_pv3(legacy_radio > 0);
    return comm_type::equipment_found;
  }
  port.set_pv3(devices_.modules().IdentifyThinDriverAddress(port, first_driver_address));
  return port.is_pv3() || devices_.modules().pv5_identify_network(port) ? comm_type::equipment_found
                                                                        : comm_type::nothing_found;
}

std::uint8_t TransmitOpManager::digi_radio_send_server_address_to_clients(comm_option& port,
                                                                          std::uint8_t network) {
  PV5RadioInterface& radio = devices_.radio();
  if (radio.get_server_addr(port) != 0 || network >= port.networks.size() ||
      port.networks[network].get_client_uuid().empty()) {
    return exchange_code::not_sent;
  }
  if (const auto failure = static_cast<std::uint8_t>(radio.set_dest_address(port, network))) {
    return failure;
  }
  // The modem leaves out the two leading zeros of its serial number.
  const std::string address =
      "00" + radio.get_source_addr(true).substr(0, 6) + radio.get_source_addr(false);
  const auto packet =
      r3700::create_generic_packet(0, r3700::Layer2_Command::server_address, 0, 1, address);
  return devices_.modules().pv5_service_tx_w_retries(port, packet, server_address_timeout,
                                                     server_address_retries);
}

void TransmitOpManager::detection_identify_all_networks(comm_option* port,
                                                        std::atomic<bool>* found) {
  PV5_tx_all_networks(devices_, *port, [&](comm_option& selected) {
    detection_identify_wrapper(selected, devices_.r3700_manager, found);
    return Outcome::done;
  });
}

void detection_identify_all_networks_wrapper(comm_option* port, TransmitOpManager* engine,
                                             std::atomic<bool>* found) {
  engine->detection_identify_all_networks(port, found);
}

void detection_identify_wrapper(comm_option& port, const std::shared_ptr<R3700Manager>& manager,
                                std::atomic<bool>* found) {
  if (manager) manager->startup_identify(port, found);
}

}  // namespace pv5controller

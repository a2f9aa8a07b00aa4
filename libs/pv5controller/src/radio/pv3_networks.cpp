// Finding, matching and selecting the networks behind the radio.
#include <pv5controller/clock.h>
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/radio/pv3_radio.h>
#include <tansy/encoding.h>

#include <algorithm>

#include "radio/driver.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr auto pause_after_query = 200ms;
constexpr auto pause_after_table = 1500ms;
constexpr auto selection_time = 2s;

std::uint8_t count_present(const RadioTable& table) {
  return static_cast<std::uint8_t>(std::ranges::count_if(table, &RadioTableEntry::is_present));
}

void enter_networks(comm_option& port, const RadioTable& table) {
  std::size_t next = 0;
  for (std::uint8_t entry = 0; entry < table.size(); ++entry) {
    if (!table[entry].is_present()) continue;
    if (next == port.networks.size()) port.add_network();
    comm_option::network& network = port.networks[next++];
    network.set_client_uuid(tansy::join_hex(table[entry].address));
    network.set_atn_number(entry);
  }
}

/// True when the table lists the port's networks and no others.
bool match_networks(comm_option& port, const RadioTable& table) {
  std::size_t matches = 0;
  for (comm_option::network& network : port.networks) {
    const std::optional<RadioAddress> address = parse_radio_address(network.get_client_uuid());
    for (std::uint8_t entry = 0; entry < table.size(); ++entry) {
      if (!table[entry].is_present() || table[entry].address != address) continue;
      network.set_atn_number(entry);
      ++matches;
    }
  }
  return matches == count_present(table) && matches == port.networks.size();
}

}  // namespace

std::string PV3RadioInterface::ask_for_table(comm_option& port) {
  const std::lock_guard lock(exchange_mutex_);
  ask("ATD\r", port);
  return rx_buffer_;
}

std::uint8_t PV3RadioInterface::getNetworks(comm_option& port, bool sync) {
  const std::optional<RadioTable> table = parse_radio_table(ask_for_table(port));
  sleep_for(pause_after_query);
  if (!table) {
    if (!port.has_connected_networks()) port.add_network();
    return 1;
  }
  sleep_unless_stopped(pause_after_table);
  RadioSyncClientTable(port, *table, sync);
  return count_present(*table);
}

void PV3RadioInterface::RadioSyncClientTable(comm_option& port, const RadioTable& table,
                                             bool sync) {
  for (comm_option::network& network : port.networks) {
    network.set_atn_number(comm_option::network::no_atn_number);
  }
  if (sync) {
    enter_networks(port, table);
  } else if (match_networks(port, table)) {
    error_reporter_->clear_error(nusa::ErrorCode::NetworkMismatch);
  } else {
    error_reporter_->set_error(nusa::ErrorCode::NetworkMismatch);
  }
}

int PV3RadioInterface::setNetwork(comm_option& port, std::uint8_t network) {
  if (!port.is_pv3_radio()) return 0;
  RxEnable();
  if (network >= port.networks.size()) return no_such_network;
  const std::string select_command = port.networks[network].get_atn_number();
  if (select_command.empty()) return no_such_network;

  port.set_current_dest_addr(port.networks[network].get_client_uuid());
  SendRadioString(select_command, port);
  port.timer.set(pv3_answer_time);
  // Not cut short by a stop: what is sent before the radio has switched reaches the wrong network.
  sleep_for(selection_time);
  return 0;
}

std::uint8_t PV3RadioInterface::ReadNumNetworks(const comm_option& port) {
  return static_cast<std::uint8_t>(port.networks.size());
}

}  // namespace pv5controller

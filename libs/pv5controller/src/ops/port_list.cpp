#include "ops/port_list.h"

#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/ports/comm_port_ops.h>

#include <algorithm>

namespace pv5controller {
namespace {

bool lists_display(const comm_option& port, const std::string& uuid) {
  return std::ranges::any_of(port.networks, [&](const auto& network) {
    return std::ranges::count(network.display_uuids, uuid) > 0;
  });
}

comm_option* last_port(std::vector<comm_option>& ports, auto matches) {
  const auto found = std::find_if(ports.rbegin(), ports.rend(), matches);
  return found == ports.rend() ? nullptr : &*found;
}

}  // namespace

comm_option* find_port(std::vector<comm_option>& ports, const std::string& port_num) {
  const auto found = std::ranges::find(ports, port_num, &comm_option::get_port_num);
  return found == ports.end() ? nullptr : &*found;
}

comm_option* find_port_of_display(std::vector<comm_option>& ports,
                                  const std::string& display_uuid) {
  return last_port(ports, [&](const auto& port) { return lists_display(port, display_uuid); });
}

comm_option* find_port_of_client(std::vector<comm_option>& ports, const std::string& client_uuid) {
  return last_port(ports, [&](const auto& port) {
    return std::ranges::count(port.networks, client_uuid, &comm_option::network::get_client_uuid) >
           0;
  });
}

std::vector<ConstTreePlace> unreachable_displays(std::vector<comm_option>& ports,
                                                 const NodeList& tree) {
  auto displays = displays_in(tree);
  std::erase_if(displays, [&](const ConstTreePlace& place) {
    const comm_option* port = find_port(ports, *port_of(*place.ancestors.front()));
    return port != nullptr && port->has_connected_networks();
  });
  return displays;
}

bool port_has_network_of(const comm_option& port, const TreePlace& display) {
  return display.client == nullptr || std::cmp_less(display.network_index, port.networks.size());
}

bool select_network_of(const Devices& devices, comm_option& port, const TreePlace& display) {
  return display.client == nullptr ||
         port.networks[display.network_index].get_client_uuid().empty() ||
         devices.select_network(port, display.network_index);
}

void forget_destinations(std::vector<comm_option>& ports) {
  for (comm_option& port : ports) port.set_current_dest_addr(unknown_destination);
}

std::optional<StatusChanges> TransmitOpManager::recheck_usb_ports() {
  if (operation_running()) return std::nullopt;
  StatusChanges changes;
  run_as_operation("USB port check", [&] { changes = rescan_usb_ports(); });
  return changes;
}

StatusChanges TransmitOpManager::rescan_usb_ports() {
  auto before = ports;
  auto changes = check_usb_ports(ports);
  // Counting the ports would miss an adapter that comes while another goes.
  const bool port_added = std::ranges::any_of(ports, [&](const comm_option& port) {
    const comm_option* known = find_port(before, port.get_port_num());
    return known == nullptr || known->get_fs_location() != port.get_fs_location();
  });
  if (port_added) devices_.modules().InitR3700Com(ports, true);
  return changes;
}

// The port threads change their records without a lock, so other threads only ever see a copy.
void TransmitOpManager::note_ports_changed() {
  const std::lock_guard lock(known_ports_mutex_);
  known_ports_ = ports;
}

std::optional<comm_option> TransmitOpManager::does_port_exist(const std::string& display_uuid) {
  const std::lock_guard lock(known_ports_mutex_);
  for (const comm_option& port : known_ports_) {
    if (lists_display(port, display_uuid)) return port;
  }
  return std::nullopt;
}

}  // namespace pv5controller

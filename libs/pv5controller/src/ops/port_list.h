// Searches of the port list. Each gives null when no port matches.
#pragma once

#include <pv5controller/ops/devices.h>
#include <pv5controller/ports/comm_option.h>
#include <pv5controller/tree/sign_tree.h>

#include <string>
#include <vector>

namespace pv5controller {

/// The first port with the designation.
[[nodiscard]] comm_option* find_port(std::vector<comm_option>& ports, const std::string& port_num);

/// The last port with a network that lists the display.
[[nodiscard]] comm_option* find_port_of_display(std::vector<comm_option>& ports,
                                                const std::string& display_uuid);

/// The last port with a network behind the client, which on a wired port is the port's own node.
[[nodiscard]] comm_option* find_port_of_client(std::vector<comm_option>& ports,
                                               const std::string& client_uuid);

/// The places of the tree's displays whose port is gone or lists no display any more.
[[nodiscard]] std::vector<ConstTreePlace> unreachable_displays(std::vector<comm_option>& ports,
                                                               const NodeList& tree);

/// False when the tree puts the display behind more clients than the port has networks.
[[nodiscard]] bool port_has_network_of(const comm_option& port, const TreePlace& display);

/// Selects the display's network, which the port must have, unless it has no client.
[[nodiscard]] bool select_network_of(const Devices& devices, comm_option& port,
                                     const TreePlace& display);

/// Makes the next selection on every port reach its radio. Due after clients were selected on
/// copies of the records.
void forget_destinations(std::vector<comm_option>& ports);

}  // namespace pv5controller

// What the manager takes from the stored trees: the ports' networks and the drivers' price lines.
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/sign_state.h>

#include <algorithm>

#include "modules/stored_tree.h"

namespace pv5controller {
namespace {

bool describes(const nusa::ChildTypes& node, const comm_option& port) {
  const auto* designation = port_of(node);
  return designation && *designation == port.get_port_num();
}

void add_placeholder(comm_option& port) {
  auto& network = port.add_network();
  network.set_mod_count(0xFFFF);
  network.set_parent_count(0xFF);
}

comm_option::network& add_network_at(comm_option& port, int position) {
  port.add_network();
  return port.networks[position];
}

// The displays of one network of a top-level node: a direct has network 0, a server one a client.
const NodeList* network_displays(const nusa::ChildTypes& node, int network) {
  if (node.has_direct()) return network == 0 ? &node.direct().children() : nullptr;
  const auto* client = node_at(children_of(node), network);
  return client && client->has_client() ? &client->client().children() : nullptr;
}

// A display with fewer than three frames repeats its last one.
FrameLines frame_lines(const nusa::Display& display) {
  FrameLines lines{};
  int line = 0;
  for (int frame = 0; frame < std::ssize(lines); ++frame) {
    if (frame < display.frameselect_size()) line = display.frameselect(frame).price();
    lines[frame] = line;
  }
  return lines;
}

}  // namespace

std::string relationship_tag(bool pv3, int server, int client) {
  const auto digit = static_cast<char>('1' + client);
  return pv3 ? std::string{digit} : std::string{static_cast<char>('A' + server), digit};
}

bool R3700Manager::InitR3700Com(std::vector<comm_option>& ports, bool from_configured) {
  const auto tree = read_stored_tree(!from_configured);
  if (!tree) return false;

  int server_count = 0;
  for (auto& port : ports) {
    if (from_configured && port.has_connected_networks()) continue;
    port.clear_network_list();
    for (const auto& node : *tree) add_networks(port, node, server_count);
  }
  if (from_configured && std::ranges::none_of(ports, &comm_option::is_pv3)) pv3_network_count = 0;
  return true;
}

void R3700Manager::add_networks(comm_option& port, const nusa::ChildTypes& node,
                                int& server_count) {
  if (!port_of(node)) return add_placeholder(port);
  if (!describes(node, port)) return;

  const bool pv3 = leads_to_pv3(node);
  const auto& children = children_of(node);
  port.set_pv3(pv3);
  port.set_radio(node.has_server());
  port.set_mods_configured_uuid(uuid_of(node));
  if (pv3) pv3_network_count = node.has_server() ? children.size() : 1;

  if (node.has_direct()) {
    auto& network = add_network_at(port, 0);
    network.set_client_uuid(uuid_of(node));
    network.set_client_server_relationship("-");
    network.set_atn_number(comm_option::network::no_atn_number);
    return add_displays(port, 0, children, pv3);
  }
  for (int position = 0; position < children.size(); ++position) {
    const auto& client = children[position].client();
    auto& network = add_network_at(port, position);
    network.set_client_uuid(client.uuid());
    network.set_client_server_relationship(relationship_tag(pv3, server_count, position));
    network.set_atn_number(position);
    add_displays(port, position, client.children(), pv3);
  }
  if (!pv3) ++server_count;
}

void R3700Manager::add_displays(comm_option& port, int network, const NodeList& displays,
                                bool pv3) {
  auto& record = port.networks[network];
  int module_count = 0;
  for (const auto& child : displays) {
    const auto& display = child.display();
    module_count += display.children_size();
    record.display_uuids.push_back(display.uuid());
    if (pv3) fill_conversion_table(display, network, port);
  }
  record.set_parent_count(displays.size());
  record.set_mod_count(module_count);
}

void R3700Manager::fill_conversion_table(const nusa::Display& display, int network,
                                         const comm_option& port) {
  const auto* module = leading_module(display);
  if (!module || module->linearaddr() < 1) return;

  const auto lock = lock_sign_state();
  const auto linear_address = tables_.pv3_address_table.get(network, module->linearaddr() - 1);
  if (linear_address == 0) return;
  conversion_tables_[{port.get_port_num(), network}].set(legacy_address(linear_address),
                                                         frame_lines(display));
}

void R3700Manager::fill_network_pv3_conversion_table(int network, const comm_option& port) {
  if (const auto tree = read_stored_tree(false)) fill_conversion_tables(*tree, network, port);
}

// The price lines are kept by the addresses of the address table, which detection has just built
// again; so they are found again in the configured tree, as at start-up.
void R3700Manager::refill_conversion_table(int network, const comm_option& port) {
  const auto tree = read_stored_tree(false);
  if (!tree) return;
  {
    const auto lock = lock_sign_state();
    conversion_tables_.erase({port.get_port_num(), network});
  }
  fill_conversion_tables(*tree, network, port);
}

void R3700Manager::fill_conversion_tables(const NodeList& tree, int network,
                                          const comm_option& port) {
  for (const auto& node : tree) {
    const auto* displays = network_displays(node, network);
    if (!displays || !leads_to_pv3(node) || !describes(node, port)) continue;
    for (const auto& child : *displays) fill_conversion_table(child.display(), network, port);
  }
}

std::string get_display_uuid(const comm_option& port, const nusa::ModsConfigured& configured,
                             std::uint8_t display_number, const std::string& client_uuid) {
  std::string uuid;
  for (const auto& place : displays_in(configured.modsconfigured())) {
    const bool on_network = port.is_radio() ? place.client && place.client->uuid() == client_uuid
                                            : place.direct != nullptr;
    if (on_network && describes(*place.ancestors.front(), port) &&
        place.position + 1 == display_number) {
      uuid = place.display->uuid();
    }
  }
  return uuid;
}

}  // namespace pv5controller

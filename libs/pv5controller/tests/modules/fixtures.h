#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pv5controller/events.h>
#include <pv5controller/resource_paths.h>
#include <sim/driver_network.h>
#include <sim/module_chain.h>
#include <tansy/text.h>
#include <test_support/manager_rig.h>
#include <test_support/module_commands.h>
#include <test_support/resource_server.h>
#include <test_support/simulated_port.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace pv5controller::test {

using namespace std::chrono_literals;
using sim::FaultKind;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::Pair;
using testing::SizeIs;

/// The faults that no exchange survives. The last one is for good.
constexpr FaultKind failures[] = {
    FaultKind::silence,      FaultKind::lost_reply, FaultKind::refusal, FaultKind::wrong_command,
    FaultKind::bad_checksum, FaultKind::noise,      FaultKind::unplug};

/// Has a price display show these lines, one in each frame.
inline void select_lines(nusa::Display& display, const std::vector<int>& lines) {
  display.clear_frameselect();
  for (const int line : lines) display.add_frameselect()->set_price(line);
}

/// Displays "d1", "d2"... with that many modules each, display n showing price line n.
inline NodeList make_displays(const std::vector<int>& sizes) {
  NodeList displays;
  int linear_address = 0;
  for (const int size : sizes) {
    auto& display = *displays.Add()->mutable_display();
    display.set_uuid(tansy::cat("d", displays.size()));
    select_lines(display, {displays.size() - 1});
    for (int node = 1; node <= size; ++node) {
      auto& module = *display.add_children()->mutable_module();
      module.set_linearaddr(++linear_address);
      module.set_assyaddr(displays.size());
      module.set_nodeaddr(node);
    }
  }
  return displays;
}

inline nusa::ChildTypes make_direct(const std::string& port, const NodeList& displays,
                                    bool pv3 = false) {
  nusa::ChildTypes node;
  auto& direct = *node.mutable_direct();
  direct.set_uuid("direct " + port);
  direct.set_port(port);
  direct.set_pv3(pv3);
  *direct.mutable_children() = displays;
  return node;
}

inline std::string client_address(int client) { return tansy::cat("0013A2004100000", client + 1); }

inline nusa::ChildTypes make_server(const std::string& port, const std::vector<NodeList>& clients,
                                    bool pv3 = false) {
  nusa::ChildTypes node;
  auto& server = *node.mutable_server();
  server.set_port(port);
  server.set_pv3(pv3);
  for (const auto& displays : clients) {
    auto& client = *server.add_children()->mutable_client();
    client.set_uuid(client_address(server.children_size() - 1));
    *client.mutable_children() = displays;
  }
  return node;
}

inline nusa::Frames make_frames(const std::vector<int>& hold_times) {
  nusa::Frames frames;
  for (const int seconds : hold_times) {
    auto& frame = *frames.add_frames();
    frame.set_number(frames.frames_size());
    frame.set_hold_seconds(seconds);
  }
  return frames;
}

inline nusa::Dimming make_dimming(const std::string& mode, int level, int minimum, int maximum) {
  nusa::Dimming dimming;
  dimming.set_mode(mode);
  dimming.set_level(level);
  dimming.set_min(minimum);
  dimming.set_max(maximum);
  return dimming;
}

class ManagerTest : public testing::Test, public ManagerRig {
 protected:
  void store_tree(const std::vector<nusa::ChildTypes>& nodes) {
    nusa::ModsConfigured tree;
    tree.mutable_modsconfigured()->Add(nodes.begin(), nodes.end());
    resources.set(resource_path::mods_configured, tree);
  }

  void add_networks(comm_option& port, const nusa::ChildTypes& node) {
    int servers = 0;
    port.clear_network_list();
    manager->add_networks(port, node, servers);
  }

  /// Detects one network into the first entry of `found`, by default a direct.
  std::uint8_t detect(comm_option& port, int network = 0, bool save_settings = false) {
    if (found.modsavailable().empty()) found.add_modsavailable()->mutable_direct();
    return manager->K7DetectDisplays(port, network, true, 0, found, 0, save_settings, keep_going,
                                     errors, publisher);
  }

  const NodeList& found_displays() const { return children_of(found.modsavailable(0)); }

  ResourceServer resources;
  nusa::ModsAvailable found;
  std::atomic<bool> keep_going = true;
  PosConfig_s pos;
  OffsetTable offsets{};
};

/// Three current-generation displays, of two, two and one modules, on a wired port.
class WiredChain : public ManagerTest {
 protected:
  WiredChain() {
    const auto node = make_direct(sign_port_a, displays);
    store_tree({node});
    add_networks(port, node);
    // Closed as the controller leaves it, not open as from power-on, so that a command that needs
    // the pass-through fails when it is not set.
    chain.set_passthrough({.open = false});
  }

  NodeList displays = make_displays({2, 2, 1});
  sim::ModuleChain chain{{2, 2, 1}};
  SimulatedPort line{chain};
  comm_option& port = line.port;
};

/// Three earlier-generation drivers on a wired port, not yet detected.
class WiredDrivers : public ManagerTest {
 protected:
  WiredDrivers() { add_networks(port, make_direct(sign_port_a, {}, true)); }

  sim::DriverNetwork drivers{3};
  SimulatedPort line{drivers};
  comm_option& port = line.port;
};

}  // namespace pv5controller::test

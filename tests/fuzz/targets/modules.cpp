// The replies of current-generation modules. An input is the choice of an operation and the
// replies.
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ports/serial_comm.h>
#include <r3700/commands.h>
#include <sim/frame.h>
#include <sim/module_chain.h>

#include "targets/peer.h"
#include "targets/target.h"

namespace fuzz {
namespace {

using namespace pv5controller;

constexpr std::uint8_t display_count = 2;

void detect(R3700Manager& manager, Peer& peer) {
  nusa::ModsAvailable found;
  found.add_modsavailable()->mutable_direct();
  manager.K7DetectDisplays(peer.port, 0, true, 0, found, 0, true, peer.talking,
                           nusa::make_error_reporter(), nullptr);
  require_storable(found);
}

void read_status(R3700Manager& manager, Peer& peer) {
  for (const int address : {1, 2}) {
    nusa::Module module;
    module.set_linearaddr(address);
    manager.pv5_get_mod_status(peer.port, &module);
    require_storable(module);
  }
}

bool closes_pass_through(const sim::Frame& frame) {
  constexpr std::size_t first_flag = 4;
  return frame.payload.size() > first_flag &&
         frame.payload[0] == static_cast<std::uint8_t>(r3700::Layer2_Command::passthrough) &&
         frame.payload[first_flag] == 0;
}

// A closing pass-through that goes unanswered fails no display. The display before it has
// acknowledged its prices, and every later display, which cannot be wrapped once one was not, opens
// the pass-through again before its own packets; so one left open misroutes none of them.
bool only_closes_pass_through(const std::vector<sim::Bytes>& requests) {
  sim::FrameScanner scanner;
  for (const sim::Bytes& request : requests) {
    for (const std::uint8_t byte : request) {
      const auto frame = scanner.feed(byte);
      if (frame && !closes_pass_through(*frame)) return false;
    }
  }
  return true;
}

void update_prices(R3700Manager& manager, Peer& peer) {
  peer.port.add_network().set_parent_count(display_count);
  const bool shown = manager.pv5_update_prices(peer.port, 0, nullptr) == exchange_code::ok;
  require(!shown || only_closes_pass_through(peer.unanswered()),
          "no price update succeeds that left a request unanswered, but to close the pass-through");
}

void upload(R3700Manager& manager, Peer& peer) {
  manager.pv5_send_bootload_command(peer.port, 0, 1, "header", false, true);
  manager.pv5_send_fileblock(peer.port, 1, ":00000001FF", "00000001FF");
}

constexpr std::array operations{detect, read_status, update_prices, upload};

void perform(unsigned operation, Peer& peer) {
  R3700Manager manager;
  manager.setSerialCommInterface(std::make_shared<SerialComm>());
  operations[operation](manager, peer);
}

void run(std::string_view input) {
  const unsigned operation = take_choice(input, operations.size());
  Peer peer(input, sign_frame);
  perform(operation, peer);
}

Inputs seeds() {
  Inputs seeds;
  for (unsigned operation = 0; operation < operations.size(); ++operation) {
    sim::ModuleChain chain(std::vector<int>(display_count, 2));
    Peer peer(chain);
    perform(operation, peer);
    seeds.push_back(static_cast<char>(operation) + peer.recording());
  }
  // A reply to another command for display 2's wrapped prices, and silence after it has taken
  // them through the pass-through.
  seeds.push_back(from_hex(
      "020001300001007e7c7e0001300028007e7c7e0101e00001ffffffff7e7c7e0101e00001ffffffffffffff75ff"
      "ffffffffffffffffffffff0300020001300001007e7c7e00013000010129000100e8e8e8e80103000100007e7c"
      "7e0101e00001007e7c"));
  return seeds;
}

}  // namespace

const Target modules{run, seeds};

}  // namespace fuzz

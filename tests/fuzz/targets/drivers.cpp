// The replies of earlier-generation drivers, to a detection and to what follows it.
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ports/serial_comm.h>
#include <sim/driver_network.h>

#include "targets/peer.h"
#include "targets/target.h"

namespace fuzz {
namespace {

using namespace pv5controller;

void detect(R3700Manager& manager, Peer& peer) {
  nusa::ModsAvailable found;
  manager.K7DetectDisplays(peer.port, 0, true, 0, found, 0, false, peer.talking,
                           nusa::make_error_reporter(), nullptr);
  require_storable(found);
}

void read_status(R3700Manager& manager, Peer& peer) {
  nusa::Module module;
  manager.DoCmndGetStatus(peer.port, first_driver_address, &module);
  require_storable(module);
}

void update_prices(R3700Manager& manager, Peer& peer) {
  const bool shown = manager.DisplayR3700Msg(peer.port, true, first_driver_address, {}, {}) == 0;
  require(!shown || peer.talking, "no price update succeeds whose last request went unanswered");
}

void converse(Peer& peer) {
  R3700Manager manager;
  manager.setSerialCommInterface(std::make_shared<SerialComm>());
  peer.port.set_pv3(true);
  peer.port.add_network();
  read_status(manager, peer);
  manager.LookForKestonDisplay(peer.port, first_driver_address);
  detect(manager, peer);
  update_prices(manager, peer);
}

void run(std::string_view input) {
  Peer peer(input, sign_frame);
  converse(peer);
}

Inputs seeds() {
  Inputs seeds;
  for (const int driver_count : {1, 5}) {
    sim::DriverNetwork network(driver_count);
    Peer peer(network);
    converse(peer);
    seeds.push_back(peer.recording());
  }
  return seeds;
}

}  // namespace

const Target drivers{run, seeds};

}  // namespace fuzz

// The replies of both generations of radio. An input is the choice of an operation and the replies.
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/radio/pv3_radio.h>
#include <pv5controller/radio/pv5_radio.h>
#include <schema/Network.pb.h>
#include <schema/Nusa.pb.h>
#include <test_support/test_gpio.h>

#include "targets/peer.h"
#include "targets/target.h"

namespace fuzz {
namespace {

using namespace pv5controller;

void require_storable_clients(const comm_option& port) {
  for (const auto& network : port.networks) {
    nusa::ChildTypes node;
    node.mutable_client()->set_uuid(network.get_client_uuid());
    require_storable(node);
  }
}

void discover(Peer& peer) {
  PV5RadioInterface radio;
  const int count = radio.getNetworks(peer.port, peer.talking);
  require(count == std::ssize(peer.port.networks), "each client that is counted has a network");
  require_storable_clients(peer.port);
  radio.SetNetwork(peer.port, 0);
}

void read_settings(Peer& peer) {
  PV5RadioInterface radio;
  require_storable(radio.get_radio_config(&peer.port));
  radio.get_server_addr(peer.port);
}

void read_indicators(Peer& peer) {
  PV5RadioInterface radio;
  const int strength = radio.radio_read_rssi(peer.port);
  require(strength >= 0 && strength <= 0xFF, "a signal strength is a byte");
  const int position = radio.radio_read_hex_switch(peer.port);
  require(position >= -1 && position <= 0x0F, "the hex switch has sixteen positions");
}

void recognise_earlier_radio(Peer& peer) {
  PV3RadioInterface radio;
  radio.init(std::make_shared<test::TestGpio>(), std::make_shared<KeybdInterface>(), nullptr,
             nusa::make_error_reporter());
  peer.port.set_pv3(true);
  while (radio.LookForRadio(peer.port) == 0) {
  }
  for (const bool sync : {true, false}) radio.getNetworks(peer.port, sync);
  require_storable_clients(peer.port);
  radio.setNetwork(peer.port, 0);
}

constexpr std::array operations{discover, read_settings, read_indicators, recognise_earlier_radio};

void run(std::string_view input) {
  const auto operation = operations[take_choice(input, operations.size())];
  Peer peer(input, [](std::string_view line) { return std::string(line) + '\r'; });
  peer.port.set_radio(true);
  operation(peer);
}

Inputs seeds() {
  const std::string client = "FFFE\r0013A200\r41AA0001\rNorth\rFFFE\r01\r00\rC105\r101E\r\r";
  const std::string table =
      "00A1B2C3D401,0100\r\n00A1B2C3D402,0600\r\n00A1B2C3D403,0200\r\n000000000000,FFFF";
  return {
      '\0' + input_of({"OK", client + client, "OK", "OK", "OK", "OK", "OK", "OK"}),
      '\1' + input_of({"OK", "3", "7FFF", "North", "OK", "OK", "13A200", "41BB0007", "OK"}),
      '\2' + input_of({"OK", "4A", "OK", "OK", "OK", "01\r0002\r01\r0002\r02EF\r", "OK"}),
      '\3' + input_of({"SERVER", "OK\rWrite successful", "OK", table, table}),
  };
}

}  // namespace

const Target radios{run, seeds};

}  // namespace fuzz

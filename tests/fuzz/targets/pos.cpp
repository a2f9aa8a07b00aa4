// What a POS sends. An input is the choice of a protocol, that of a price layout, and the messages.
#include <pv5controller/ops/transmit_op_interface.h>
#include <pv5controller/ports/serial_comm.h>
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/price/price.h>
#include <schema/Nusa.pb.h>
#include <sim/point_of_sale.h>

#include "targets/peer.h"
#include "targets/target.h"

namespace fuzz {
namespace {

using namespace pv5controller;

constexpr unsigned protocol_count = pos_type::generic;
constexpr std::array layouts{price_layout::with_tenths, price_layout::from_ten,
                             price_layout::three_decimals};

struct Engine : ITransmitOpManager {
  bool op_set(std::uint32_t bits) override { return (requested & bits) != 0; }
  bool any_op_set() override { return requested != 0; }
  void set_op(std::uint32_t bits) override { requested |= bits; }
  void clear_op(std::uint32_t bits) override { requested &= ~bits; }
  void hold_price(std::size_t, const data3_s&) override {}
  void hold_mapping(std::size_t) override {}
  void sync_front_end_prices(data3_s*, data3_s*, const PosConfig_s&, const PosPriceUpdate_s&,
                             POSoffs_s*) override {}

  std::uint32_t requested = 0;
};

/// Does the work of the POS monitor and of the front panel in turn.
class Station {
 public:
  Station(std::uint8_t type, std::uint8_t layout, Peer& peer) : peer_(peer) {
    prices_.fill({record_type::decimal, layout, {0x01, 0x11, 9}});
    link_.priceUpdate.linePrices = prices_;
    link_.priceUpdate.rxPrice = prices_[0];

    PosConfig_s setup = link_.defaults_for(type);
    setup.posType = type;
    setup.lineEnabled = {1, 1, 1};
    LineBytes line_flags{};
    link_.init(nusa::PV5Products(), setup, line_flags);
    link_.setSerialCommInterface(std::make_shared<SerialComm>());
    link_.port = peer.port;
    link_.POSLCDUpdate();
  }

  void listen() {
    while (peer_.speak()) {
      do {
        link_.read_bytes();
        serve();
      } while (!peer_.silent());
    }
  }

 private:
  void serve() {
    const PriceTable before = link_.priceUpdate.linePrices;
    const bool ready = link_.NewPOSPricesReady(engine_, prices_.data(), shown_.data(), dimming_);
    for (std::size_t line = 0; line < price_line_count; ++line) {
      const data3_s& price = link_.priceUpdate.linePrices[line];
      if (price == before[line] || price.digits == blank_price_digits) continue;
      require(link_.config.lineEnabled[line] != 0, "only a line that the POS feeds gets a price");
      require(ready || link_.priceUpdate.linePending[line], "a new price is on its way");
    }
    if (ready) prices_ = link_.priceUpdate.linePrices;
    link_.PollForPOSPrices();
  }

  Peer& peer_;
  POSInterface link_{'1', '1'};
  Engine engine_;
  PriceTable prices_{};
  PriceTable shown_{};
  SolviConfig_s dimming_;
};

void run(std::string_view input) {
  const auto type = static_cast<std::uint8_t>(take_choice(input, protocol_count) + 1);
  const auto layout = layouts[take_choice(input, layouts.size())];
  const sim::PointOfSale sender(sim::PosProtocol{type});
  Peer peer(input, [&](std::string_view message) { return sender.frame(message); });
  Station(type, layout, peer).listen();
}

Inputs seeds() {
  const std::array<Inputs, protocol_count> other_messages{{
      {"=\x02J1"},
      {" 0014SSC00 APOSQV00", " 0010DISQV x", "=\x05"},
      {"=\x02X00"},
      {"010", "011", "01300"},
      {"100", "102", "103011"},
      {"!M,4,77", "!M,2", "?M,4", "?P,1", "!I,M,8", "?S", "!B", "=\x06"},
  }};
  Inputs seeds;
  for (char choice = 0; Inputs messages : other_messages) {
    const sim::PointOfSale sender(sim::PosProtocol{choice + 1});
    messages.insert(messages.begin(), sender.price_message(1, "3.459"));
    messages.push_back(unframed + sender.frame(sender.price_message(2, "4.019")));
    seeds.push_back(std::string{choice++, 0} + input_of(messages));
  }
  return seeds;
}

}  // namespace

const Target pos{run, seeds};

}  // namespace fuzz

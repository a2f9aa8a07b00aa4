#include <pv5controller/clock.h>
#include <pv5controller/radio/pv5_radio.h>
#include <sim/radio_modem.h>
#include <support/scope_guard.h>

#include <thread>

#include "fixtures.h"

namespace pv5controller::test {
namespace {

using command::broadcast_prices;
using command::direct_prices;
using command::passthrough;
using command::wrapper;
using command::wrapper_status;

class PriceUpdate : public WiredChain {
 protected:
  PriceUpdate() { set_prices({"3.459", "12.34", "0.999"}); }

  std::uint8_t update() { return manager->pv5_update_prices(port, 0, publisher); }
  std::vector<std::string> reports() const {
    return publisher->reports(topic::price_change_status);
  }

  void expect_failure_from_display_2_on() {
    EXPECT_THAT(reports(),
                ElementsAre("Display Success: Port: Sign Port 1 - Client: - - Display: 1"));
    EXPECT_TRUE(port.networks[0].price_change_error);
    EXPECT_FALSE(chain.passthrough().open);
    publisher->clear();
  }
};

TEST_F(PriceUpdate, EachDisplayShowsItsLineAndIsReported) {
  EXPECT_EQ(update(), 0);
  EXPECT_THAT(chain.all_shown(), ElementsAre("3.45", "12.34", "0.99"));
  EXPECT_THAT(reports(), SizeIs(4));
  EXPECT_EQ(reports().back(), "System Wide Success: Port: Sign Port 1 - Client: -");
  EXPECT_THAT(publisher->events<nusa::BaseMsg>(topic::network_price_status), SizeIs(1));
  EXPECT_THAT(manager->get_status_changes(),
              ElementsAre(Pair("d1", nusa::ok), Pair("d2", nusa::ok), Pair("d3", nusa::ok)));
  EXPECT_THAT(manager->get_status_changes(), IsEmpty());
  EXPECT_THAT(manager->get_price_sync_changes(), Contains(Pair("d3", nusa::price_sync_pending)));
}

TEST_F(PriceUpdate, TheShownPriceIsSentUnlessTheBasePriceIsBlank) {
  const auto shown = manager->display_price_records;
  set_prices({"1.119", "?.??0", "1.119"});
  manager->display_price_records = shown;
  manager->pv5_set_grandparent_passthrough(port, true);
  manager->backup_pv5_price_update(port);
  EXPECT_THAT(chain.all_shown(), ElementsAre("3.45", "", "0.99"));
}

TEST_F(PriceUpdate, AChainWithoutTheWrapperIsReachedThroughThePassThrough) {
  chain.set_unsupported(wrapper);
  chain.inject({.kind = FaultKind::silence, .command = broadcast_prices});
  EXPECT_EQ(update(), 0);
  EXPECT_THAT(chain.all_shown(), ElementsAre("3.45", "12.34", "0.99"));
  EXPECT_THAT(chain.frames(wrapper), SizeIs(1));
  EXPECT_FALSE(chain.passthrough().open);
}

TEST_F(PriceUpdate, SilentDisplayIsReportedAndTheOthersStillChange) {
  chain.set_silent(2);
  EXPECT_EQ(update(), 0x01);
  EXPECT_THAT(chain.all_shown(), ElementsAre("3.45", "", "0.99"));
  expect_failure_from_display_2_on();
}

TEST_F(PriceUpdate, AWrapperThatFailsOrNeverFinishesIsNoSuccess) {
  chain.set_wrapper(1, 5);
  EXPECT_EQ(update(), 0x03);
  expect_failure_from_display_2_on();

  chain.set_wrapper(1'000'000);
  EXPECT_EQ(update(), exchange_code::no_reply);
  expect_failure_from_display_2_on();
  EXPECT_THAT(manager->get_price_sync_changes(), Contains(Pair("d2", nusa::price_update_failure)));

  chain.set_wrapper(0);
  chain.inject({.kind = FaultKind::short_payload, .command = wrapper_status});
  EXPECT_EQ(update(), exchange_code::no_reply);
  expect_failure_from_display_2_on();
}

TEST_F(PriceUpdate, APassThroughThatCannotBeOpenedIsNoSuccess) {
  chain.set_unsupported(wrapper);
  chain.inject({.kind = FaultKind::refusal, .command = passthrough, .skip = 2});
  EXPECT_EQ(update(), exchange_code::refused);
  expect_failure_from_display_2_on();
  EXPECT_THAT(manager->get_status_changes(), Contains(Pair("d2", nusa::price_update_failure)));

  EXPECT_EQ(update(), 255);
  EXPECT_THAT(reports(), ElementsAre("Failed to set passthrough: Port: Sign Port 1 - Client: -"));
}

TEST_F(PriceUpdate, NoFaultAtAnyAcknowledgedStepEndsInSuccess) {
  for (const bool radio : {false, true}) {
    for (const std::uint8_t step : {passthrough, direct_prices, wrapper_status}) {
      for (const FaultKind kind : failures) {
        SCOPED_TRACE(
            tansy::cat("radio ", radio, " step ", step, " fault ", static_cast<int>(kind)));
        sim::ModuleChain faulty({2, 2, 1});
        faulty.inject({.kind = kind, .command = step});
        SimulatedPort own(faulty);
        add_networks(own.port, make_direct(sign_port_a, displays));
        own.port.set_radio(radio);

        const auto start = now();
        EXPECT_NE(manager->pv5_update_prices(own.port, 0, publisher), 0);
        EXPECT_LT(now() - start, 1min);
        EXPECT_THAT(publisher->events<nusa::BaseMsg>(topic::network_price_status), IsEmpty());
        EXPECT_THAT(manager->get_status_changes(), Not(Contains(Pair("d3", nusa::ok))));
      }
    }
  }
}

TEST_F(PriceUpdate, AStopHalfWayEndsTheRunSoonAndAsAFailure) {
  SCOPE_EXIT { clear_stop(); };
  resources.on_read(resource_path::mods_configured, [] { request_stop(); });
  EXPECT_NE(update(), 0);
  EXPECT_LT(clock.elapsed(), 5s);
  EXPECT_FALSE(chain.passthrough().open);
}

TEST_F(PriceUpdate, NeedsNeitherAPublisherNorAReadableTree) {
  resources.set(resource_path::mods_configured, make_frames({1}));
  EXPECT_EQ(manager->pv5_update_prices(port, 0, nullptr), 0);
  EXPECT_EQ(chain.shown(3), "0.99");
  EXPECT_EQ(manager->pv5_update_prices(port, 1, nullptr), 255);
}

TEST_F(PriceUpdate, NeverMixesTwoPriceTables) {
  std::jthread writer([&](const std::stop_token& stop) {
    for (int digit = 0; !stop.stop_requested(); digit = (digit + 1) % 10) {
      set_prices(std::vector<std::string>(3, tansy::cat(digit, ".", digit, digit)));
      std::this_thread::sleep_for(50us);
    }
  });
  for (int round = 0; round < 5; ++round) {
    update();
    if (chain.shown(2) != "12.34") {
      EXPECT_THAT(chain.all_shown(), Each(chain.shown(1)));
    }
  }
}

using RadioChains = ManagerTest;

TEST_F(RadioChains, BothClientsAreDetectedConfiguredAndPriced) {
  sim::ModuleChain near({1, 2});
  sim::ModuleChain far({2});
  sim::RadioModem modem;
  modem.add_client(client_address(0), "near", near);
  modem.add_client(client_address(1), "far", far);
  SimulatedPort line(modem);
  auto& port = line.port;
  PV5RadioInterface radio;
  radio.init(gpio, keypad);
  add_networks(port, *found.add_modsavailable() = make_server(sign_port_a, {{}, {}}));
  for (const int network : {0, 1}) {
    ASSERT_EQ(radio.SetNetwork(port, network), 0);
    ASSERT_EQ(detect(port, network), 1);
  }

  auto& server = *found.mutable_modsavailable(0);
  auto& far_display = *server.mutable_server()
                           ->mutable_children(1)
                           ->mutable_client()
                           ->mutable_children(0)
                           ->mutable_display();
  select_lines(far_display, {2});
  store_tree({server});
  add_networks(port, server);
  set_prices({"3.459", "3.659", "4.199"});
  for (const int network : {0, 1}) {
    ASSERT_EQ(radio.SetNetwork(port, network), 0);
    manager->pv5_set_grandparent_passthrough(port, true);
    EXPECT_TRUE(manager->pv5_send_product_id_full(port, make_frames({3}), 0, network, false));
    EXPECT_EQ(manager->pv5_update_prices(port, network, publisher), 0);
  }
  EXPECT_THAT(near.all_shown(), ElementsAre("3.45", "3.65"));
  EXPECT_THAT(far.all_shown(), ElementsAre("4.19"));

  EXPECT_EQ(manager->radio_send_set_radio_name_packet(port, "pole"), 0);
  EXPECT_EQ(modem.client_name(client_address(1)), "pole");
}

}  // namespace
}  // namespace pv5controller::test

#include <pylon/exceptions.h>

#include "fixture.h"

namespace pv5controller::test {
namespace {

struct PriceUpdate : InstalledSign {
  PriceUpdate() { store_prices({"3.459", "12.34", "2.999"}); }

  nusa::Err update() {
    engine->set_op(UpdatePrices);
    run_one();
    return last_report(topic::price_change_status);
  }

  void accept_new_price() {
    manager->price_records[0].digits = {0xF4, 0x01, '9'};
    engine->hold_price(0, manager->price_records[0]);
  }

  void expect_failure(int code) {
    EXPECT_EQ(update().code(), code);
    EXPECT_EQ(engine->take_price_lifecycle(), nusa::price_update_failure);
    EXPECT_EQ(pos_config.posFlags, pos_flag::initialised | pos_flag::update_failed);
    EXPECT_EQ(has_error(ErrorCode::DisplayNoComm), code == 255);
    EXPECT_EQ(has_error(ErrorCode::DisplayCommError), code != 255);
    EXPECT_EQ(wired.shown(1), "3.45");
  }
};

TEST_F(PriceUpdate, ReachesEveryNetworkOfBothGenerations) {
  EXPECT_EQ(update().description(), "Successfully updated all ports");
  EXPECT_THAT(wired.all_shown(), ElementsAre("3.45", "12.34", "2.99"));
  EXPECT_THAT(north.all_shown(), ElementsAre("3.45"));
  EXPECT_THAT(south.all_shown(), ElementsAre("3.45", "12.34"));
  EXPECT_THAT(drivers.all_shown(), ElementsAre("3.459", "12.34"));
  EXPECT_THAT(publisher->reports(topic::price_change_status),
              Contains("System Wide Success: Port: USB Port 3 - Client: -"));
  EXPECT_EQ(engine->take_price_lifecycle(), nusa::price_update_ok);
  EXPECT_EQ(pos_config.posFlags, pos_flag::initialised);
  expect_idle();
}

TEST_F(PriceUpdate, FailureStartsRetriesUntilTheyAreStoppedOrSucceed) {
  south.set_silent(1);
  manager->stop_price_retries = 1;
  expect_failure(255);
  EXPECT_EQ(manager->price_retry_mode, 0);

  expect_failure(255);
  EXPECT_EQ(manager->price_retry_mode, 1);
  EXPECT_TRUE(has_error(ErrorCode::PriceUpdateError));

  south.set_silent(1, false);
  EXPECT_EQ(update().code(), 0);
  EXPECT_EQ(logged("PV3 network identified during retry"), 1);
  EXPECT_EQ(manager->price_retry_mode, 0);
  EXPECT_THAT(errors->get_errors_prioritized_order(), IsEmpty());
  EXPECT_FALSE(pos_config.any_flag(pos_flag::update_failed));
}

TEST_F(PriceUpdate, UnselectedClientIsNotVouchedForByAnother) {
  block_south();
  expect_failure(255);
  const auto reports = publisher->reports(topic::price_change_status);
  EXPECT_THAT(reports,
              Contains("Price update failed: Could not reach Port: Sign Port 2 - Client: A2"));
  EXPECT_THAT(reports,
              Not(Contains(testing::HasSubstr("Success: Port: Sign Port 2 - Client: A2"))));
  EXPECT_EQ(take_statuses()["south-2"], nusa::price_update_failure);
  EXPECT_TRUE(engine->ports[1].networks[1].price_change_error);
}

TEST_F(PriceUpdate, UnpluggedPortFailsEvenWhenTheTreeCannotBeRead) {
  usb_line.unplug();
  engine->recheck_usb_ports();
  expect_failure(255);
  resources.erase(resource_path::mods_configured);
  expect_failure(255);
}

TEST_F(PriceUpdate, NetworkWithoutClientAddressFails) {
  engine->ports[1].networks[1].set_client_uuid("");
  expect_failure(255);
}

TEST_F(PriceUpdate, LegacyNetworkWithoutKnownDriversFails) {
  manager->InitR3700(engine->ports, gpio, keypad, lcd, serial, LegacySettings());
  expect_failure(8);
  EXPECT_TRUE(engine->ports[2].networks[0].price_change_error);
}

TEST_F(PriceUpdate, LegacyPortYieldsToDetectionAndGetsItsPricesAfterwards) {
  during_operation([] { return true; }, [&] { engine->set_op(DetectDisplays); });
  drivers.inject({.kind = FaultKind::silence, .count = 1});
  expect_failure(0x40);
  EXPECT_EQ(run_all(), 2);
  EXPECT_EQ(last_report(topic::price_change_status).code(), 0);
  EXPECT_THAT(drivers.all_shown(), ElementsAre("3.459", "12.34"));
}

TEST_F(PriceUpdate, ChangeDuringTheUpdateIsSentAfterIt) {
  during_operation([&] { return !wired.shown(1).empty(); }, [&] { store_prices({"4.019"}); });
  EXPECT_EQ(run_all(), 2);
  EXPECT_EQ(wired.shown(1), "4.01");
  EXPECT_EQ(drivers.driver(1).shown(), "4.019");
}

TEST_F(PriceUpdate, AcceptedPriceIsStoredBeforeAnySuccessIsReported) {
  accept_new_price();
  engine->set_op(UpdatePrices | PosPriceChange);
  run_one();
  EXPECT_THAT(publisher->reports(topic::price_change_status), IsEmpty());
  EXPECT_EQ(run_all(), 1);
  EXPECT_EQ(wired.shown(1), "4.01");
}

TEST_F(PriceUpdate, PriceWhoseStoreIsRefusedFailsUntilARetryStoresIt) {
  run_all();
  resources.on_write(resource_path::products,
                     [] { throw pylon::MessageException(pylon::BadRequest, "refused"); });
  accept_new_price();
  engine->set_op(PosPriceChange);
  EXPECT_EQ(run_all(), 2);
  EXPECT_EQ(manager->price_retry_mode, 1);
  expect_failure(1);
  expect_idle();

  resources.on_write(resource_path::products, [] {});
  engine->set_op(UpdatePrices);
  run_all();
  EXPECT_EQ(wired.shown(1), "4.01");
  EXPECT_EQ(engine->take_price_lifecycle(), nusa::price_update_ok);
  EXPECT_EQ(manager->price_retry_mode, 0);
}

TEST_F(PriceUpdate, StartUpBroadcastSendsOnlyPricesThatWereRead) {
  const auto broadcast = [&] {
    engine->pv5_portA_backup_price_update(nullptr, nullptr, pos_config, pos_update, offsets.data());
  };
  resources.set(resource_path::format, nusa::Format());
  broadcast();
  resources.erase(resource_path::format);
  broadcast();
  EXPECT_THAT(wired.frames(), IsEmpty());
  EXPECT_EQ(logged("Start-up price broadcast failed"), 2);

  store_tenths("9/10");
  wired.change_module(1, [](sim::Module& module) { module.shown_prices = {}; });
  broadcast();
  EXPECT_EQ(wired.module(1).shown(0), "3.45");
}

using LegacyRadioPrices = LegacyRadioSign;

TEST_F(LegacyRadioPrices, NetworkThatTheRadioHasLostRaisesTheMismatch) {
  store_prices({"3.459"});
  run_one();
  EXPECT_EQ(last_report(topic::price_change_status).code(), 0);
  EXPECT_EQ(second.driver(1).shown(), "3.459");

  server.clear_entry(0);
  store_prices({"3.559"});
  run_one();
  EXPECT_EQ(last_report(topic::price_change_status).code(), 0x80);
  EXPECT_TRUE(engine->network_mismatch);
  EXPECT_EQ(second.driver(1).shown(), "3.559");
}

}  // namespace
}  // namespace pv5controller::test

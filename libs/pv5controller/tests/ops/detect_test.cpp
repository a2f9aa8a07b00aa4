#include <sim/legacy_radio.h>

#include "fixture.h"

namespace pv5controller::test {
namespace {

struct Detection : BareSign {
  void request() {
    engine->continue_detect_displays();
    errors->set_state(nusa::Detect);
    engine->set_op(DetectDisplays);
  }

  NodeList found() const {
    return resources.get<nusa::ModsAvailable>(resource_path::mods_available)
        .value()
        .modsavailable();
  }

  bool stored() const {
    return resources.get<nusa::ModsAvailable>(resource_path::mods_available).has_value();
  }

  int last_status() const {
    return publisher->events<nusa::AddressingStatus>(topic::addressing_status).back().status_code();
  }

  void while_reading_modules(std::function<void()> action) {
    wired.inject({.kind = FaultKind::delayed, .command = command::get_config, .count = 1});
    during_operation([&] { return !wired.frames(command::get_config).empty(); }, std::move(action));
  }
};

TEST_F(Detection, FindsWiredRadioAndLegacyNetworks) {
  request();
  EXPECT_EQ(run_all(), 1);
  const NodeList tree = found();
  ASSERT_EQ(tree.size(), 3);
  EXPECT_EQ(tree[0].direct().children_size(), 3);
  EXPECT_EQ(modules_in(tree).size(), 11U);
  EXPECT_TRUE(tree[2].direct().pv3());

  const nusa::Client& client = tree[1].server().children(0).client();
  EXPECT_EQ(client.uuid(), north_uuid);
  EXPECT_EQ(client.name(), "North 1");
  EXPECT_EQ(south.server_address(), "0013A20041000000");

  std::vector<int> codes;
  for (const auto& report : publisher->events<nusa::Err>(topic::radio_detection_status)) {
    if (report.code() != 17 && report.code() != 18) codes.push_back(report.code());
  }
  EXPECT_THAT(codes, ElementsAre(16, 0xC1, 0x82, 0xC1));
  EXPECT_EQ(last_status(), 42);
  EXPECT_TRUE(engine->addr_table_built());
  EXPECT_THAT(engine->ports[1].networks, IsEmpty());
  expect_idle();
}

TEST_F(Detection, IdleSignPortIsLeftOutButAnIdleAdapterIsListed) {
  wired.set_silent(1);
  modem.set_power(false);
  drivers.inject({.kind = FaultKind::silence});
  EXPECT_EQ(engine->menuK7DetectDisplays(), 0);
  ASSERT_EQ(found().size(), 1);
  EXPECT_EQ(found()[0].direct().port(), usb_port);
}

TEST_F(Detection, LegacyRadioWithoutTableNeedsNoSelection) {
  sim::LegacyRadio server;
  server.set_entry(0, "00A1B2C3D401", drivers);
  server.withhold_table();
  usb_line.attach(server);
  engine->menuK7DetectDisplays();
  EXPECT_EQ(found()[2].server().children(0).client().children_size(), 2);
  usb_line.attach(drivers);
}

TEST_F(Detection, KeepsConfiguredNamesAndLeavesPricesToTheRightClient) {
  install_sign();
  edit_configured([](auto& tree) {
    get_display_by_uuid(&tree, "south-2").display->set_name("Diesel");
    get_display_by_uuid(&tree, "legacy-2").display->mutable_frameselect(0)->set_price(7);
  });
  ASSERT_EQ(radio->SetNetwork(engine->ports[1], 0), 0);
  engine->cancel_mod_upload();
  engine->menuK7DetectDisplays();
  EXPECT_EQ(found()[1].server().children(1).client().children(1).display().name(), "Diesel");
  EXPECT_EQ(found()[2].direct().children(1).display().frameselect(0).price(), 7);

  store_prices({"3.459"});
  run_all();
  EXPECT_EQ(north.shown(1), "3.45");
}

TEST_F(Detection, UnselectedClientDoesNotGetTheDisplaysOfAnother) {
  modem.inject({.kind = FaultKind::refusal, .text = "ATDL41000002"});
  engine->menuK7DetectDisplays();
  const nusa::Client client = found()[1].server().children(1).client();
  EXPECT_TRUE(client.error());
  EXPECT_THAT(client.children(), IsEmpty());
}

TEST_F(Detection, CancelStoresNothingAndDoesNotSpoilTheNextRun) {
  while_reading_modules([&] { engine->cancel_detect_displays(); });
  request();
  EXPECT_EQ(run_all(), 1);
  EXPECT_FALSE(stored());
  EXPECT_EQ(last_status(), -1);
  expect_idle();

  EXPECT_EQ(engine->menuK7DetectDisplays(), 1);
  EXPECT_TRUE(stored());
}

TEST_F(Detection, RequestRightAfterACancelStartsAfresh) {
  while_reading_modules([&] {
    engine->cancel_detect_displays();
    request();
  });
  request();
  run_one();
  EXPECT_FALSE(stored());
  EXPECT_EQ(run_all(), 1);
  const NodeList tree = found();
  EXPECT_EQ(modules_in(tree).size(), 11U);
}

TEST_F(Detection, StopCancels) {
  while_reading_modules(request_stop);
  engine->menuK7DetectDisplays();
  EXPECT_FALSE(stored());
}

TEST_F(Detection, TreeThatWasNotStoredIsNotAnnounced) {
  resources.on_write(resource_path::mods_available, [] { throw std::runtime_error("disk full"); });
  EXPECT_EQ(engine->menuK7DetectDisplays(), 0);
  EXPECT_EQ(last_status(), -1);
  EXPECT_FALSE(engine->addr_table_built());
}

TEST_F(Detection, PosPricesThatArriveMeanwhileAreNotLost) {
  std::array<keytbl_s, key_count> keys;
  keys[key_number::update] = {.kind = key_kind::cold, .handler = [] {}};
  keypad->InitKeypad(keys);
  while_reading_modules([&] { keypad->ForceKeyPress(key_number::update | key_pressed); });
  engine->menuK7DetectDisplays();
  EXPECT_TRUE(engine->op_set(PosPriceChange));
}

}  // namespace
}  // namespace pv5controller::test

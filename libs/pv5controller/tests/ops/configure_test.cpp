#include "fixture.h"

namespace pv5controller::test {
namespace {

constexpr char completed[] =
    "Configuration complete. Pending mod configuration written to applied as active configuration";

/// The pending tree has "wired-3" show line 8 and lacks "south-2".
struct Configuration : InstalledSign {
  Configuration() {
    edit_pending([](NodeList& tree) {
      find_place(displays_in(tree), "wired-3")->display->mutable_frameselect(0)->set_price(7);
      find_place(displays_in(tree), "south-2")->client->mutable_children()->RemoveLast();
    });
  }

  void edit_pending(const std::function<void(NodeList&)>& edit) {
    auto pending =
        resources.get<nusa::PendingModConfiguration>(resource_path::pending_configuration).value();
    edit(*pending.mutable_pendingmodconfiguration());
    resources.set(resource_path::pending_configuration, pending);
  }

  void request(bool readdress = false) {
    errors->set_state(nusa::Configure);
    engine->configure_network(readdress);
  }

  bool saved() const {
    auto tree = configured();
    return get_display_by_uuid(&tree, "south-2").display == nullptr;
  }

  void expect_run_to_fail() {
    request();
    run_one();
    EXPECT_EQ(last_report(topic::config_status).description(),
              "Configuration completed with errors");
    EXPECT_FALSE(saved());
    EXPECT_FALSE(engine->config_succeeded);
  }

  void after_first_module(std::function<void()> action) {
    wired.inject({.kind = FaultKind::delayed, .command = command::set_config, .count = 1});
    during_operation([&] { return !wired.frames(command::set_config).empty(); }, std::move(action));
  }
};

TEST_F(Configuration, ConfiguresEveryModuleAndBecomesTheConfiguredTree) {
  wired.change_module(5, [](sim::Module& module) { module.record.dimming_max = 0; });
  manager->price_retry_mode = 1;
  request(true);
  run_one();

  EXPECT_EQ(last_report(topic::config_status).description(), completed);
  EXPECT_TRUE(saved() && engine->config_succeeded && engine->status_list_refresh_needed());
  const sim::Module last = wired.module(5);
  EXPECT_EQ(last.record.dimming_max, 1023);
  EXPECT_EQ(last.record.assembly_address, 3);
  EXPECT_EQ(last.windows[0].content, 7);
  EXPECT_EQ(last.display_mode, 3);
  EXPECT_EQ(south.frames(command::set_config).size(), 1U);
  EXPECT_EQ(logged("Re-addressing found 2 module(s) in 2 display(s), but the saved configuration "
                   "expects 1 module(s) in 1 display(s)."),
            1);
  EXPECT_FALSE(engine->does_port_exist("south-2"));

  EXPECT_EQ(run_all(), 2);  // the font, and the prices that were being retried
  EXPECT_EQ(last_report(topic::price_change_status).code(), 0);
  expect_idle();
}

TEST_F(Configuration, EmptyPendingTreeIsReported) {
  edit_pending([](NodeList& tree) { tree.Clear(); });
  request();
  run_one();
  EXPECT_EQ(last_report(topic::config_status).code(), 15);
  EXPECT_TRUE(engine->does_port_exist("wired-1"));
  expect_idle();
  const auto told = publisher->events<nusa::AppStates>(topic::app_status);
  ASSERT_FALSE(told.empty());
  EXPECT_THAT(told.back().state(), IsEmpty());
}

TEST_F(Configuration, NothingIsSentFromAnUnreadableSettingOrAnOverlongList) {
  const auto dimming = resources.get<nusa::Dimming>(resource_path::dimming).value();
  resources.erase(resource_path::dimming);
  expect_run_to_fail();

  resources.set(resource_path::dimming, dimming);
  edit_pending([](NodeList& tree) {
    for (int i = 0; i < 253; ++i) tree[0].mutable_direct()->add_children()->mutable_display();
  });
  expect_run_to_fail();
  EXPECT_THAT(wired.frames(), IsEmpty());
  expect_idle();
}

TEST_F(Configuration, ModuleThatRefusesFailsTheRunThoughOtherPortsSucceed) {
  wired.inject({.kind = FaultKind::refusal, .command = command::set_config, .address = 4});
  expect_run_to_fail();
  EXPECT_THAT(publisher->reports(topic::config_status),
              ElementsAre("Max retries exceeded (Address 4)", testing::_));
  EXPECT_TRUE(has_error(ErrorCode::DisplayCommError));
  expect_idle();
}

TEST_F(Configuration, MappingThatIsNotTakenFailsTheRun) {
  north.inject({.kind = FaultKind::silence, .command = command::product_id});
  expect_run_to_fail();
}

TEST_F(Configuration, UnselectedClientsConfigurationGoesNowhere) {
  block_south();
  expect_run_to_fail();
  EXPECT_EQ(modem.frames(command::set_config).size(), 2U);
}

TEST_F(Configuration, MissingPortFailsTheRun) {
  edit_pending([](NodeList& tree) { tree[0].mutable_direct()->set_port("1.9:00"); });
  expect_run_to_fail();
}

TEST_F(Configuration, FailedSaveIsNoSuccess) {
  resources.on_write(resource_path::mods_configured, [] { throw std::runtime_error("disk full"); });
  expect_run_to_fail();
  EXPECT_TRUE(engine->op_set(SendFontStyle));
}

TEST_F(Configuration, CancelRestoresTheConfiguredNetworks) {
  after_first_module([&] { engine->cancel_configure_networks(); });
  expect_run_to_fail();
  EXPECT_EQ(wired.module(1).display_mode, 3);
  EXPECT_TRUE(engine->does_port_exist("south-2"));
  expect_idle();
}

TEST_F(Configuration, RequestAfterASeenCancelNeitherHidesItNorIsLost) {
  request();
  engine->cancel_configure_networks();
  // The modules are back in their normal mode only after the cancel was seen.
  during_operation([&] { return wired.frames(command::display_mode).size() == 2; },
                   [&] { request(); });
  run_one();
  EXPECT_FALSE(saved());
  EXPECT_TRUE(errors->get_state(nusa::Configure));
  run_one();
  EXPECT_TRUE(saved());
}

}  // namespace
}  // namespace pv5controller::test

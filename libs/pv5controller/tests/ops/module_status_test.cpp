#include "fixture.h"

namespace pv5controller::test {
namespace {

struct ModuleStatus : InstalledSign {
  std::map<std::string, nusa::StatusCodes> poll(const std::string& display) {
    engine->configure_get_mod_status_transmit_ops(display);
    EXPECT_EQ(run_all(), 1) << display;
    return take_statuses();
  }

  std::vector<nusa::Display> published() const {
    return publisher->events<nusa::Display>(topic::mod_status_display);
  }
};

TEST_F(ModuleStatus, IsStoredWithoutUndoingAnEditMadeMeanwhile) {
  north.change_module(2, [](sim::Module& module) { module.blanked = true; });
  int writes = 0;
  resources.on_write(resource_path::mods_configured, [&] {
    if (++writes > 1) return;
    auto tree = configured();
    get_display_by_uuid(&tree, "north-1").display->set_displayblanked(true);
    resources.set(resource_path::mods_configured, tree);
  });
  auto statuses = poll("north-1");
  EXPECT_EQ(statuses["north-1-2"], nusa::command_blank);
  for (const char* uuid : {"north-1-1", "north-1", north_uuid, "server"}) {
    EXPECT_EQ(statuses[uuid], nusa::ok) << uuid;
  }
  auto tree = configured();
  const auto stored = get_display_by_uuid(&tree, "north-1");
  EXPECT_TRUE(stored.display->displayblanked());
  EXPECT_EQ(stored.client->status(), nusa::ok);
  EXPECT_EQ(modules_of(*stored.display)[1]->extstatus().tempkelvin(), 293);
  EXPECT_EQ(published().size(), 1);
}

TEST_F(ModuleStatus, EveryFailureEndsTheRequestWithACommError) {
  wired.set_silent(2);
  block_south();
  drivers.remove_driver(2);
  edit_display("legacy-1", [](nusa::Display& display) { display.clear_children(); });
  EXPECT_EQ(poll("wired-2")["wired-2-2"], nusa::comm_error);
  EXPECT_EQ(logged("Error on mod"), 1);
  for (const char* uuid : {"south-1", "legacy-1", "legacy-2"}) {
    EXPECT_EQ(poll(uuid)[uuid], nusa::comm_error) << uuid;
    EXPECT_EQ(published().back().uuid(), uuid);
  }
  EXPECT_THAT(north.frames(), IsEmpty());
  EXPECT_EQ(poll("nowhere")["nowhere"], nusa::comm_error);
  resources.erase(resource_path::mods_configured);
  EXPECT_THAT(poll("wired-1"), IsEmpty());
}

TEST_F(ModuleStatus, CancelStopsBeforeTheNextModule) {
  wired.inject({.kind = FaultKind::delayed, .count = 1});
  during_operation([this] { return !wired.frames().empty(); },
                   [this] { engine->cancel_get_mod_status(); });
  EXPECT_FALSE(poll("wired-1").contains("wired-1-2"));
  EXPECT_EQ(logged("Get mod status cancelled."), 1);
  EXPECT_THAT(published(), IsEmpty());
}

TEST_F(ModuleStatus, SingleModuleHasFailedUnlessItAnswered) {
  block_south();
  const std::tuple<const char*, int, bool> cases[] = {{"485A", -1, false},   {"485B", 0, false},
                                                      {usb_port, -1, false}, {"485B", 1, true},
                                                      {"485B", 2, true},     {"1.4:00", -1, true}};
  for (const auto& [port, network, failed] : cases) {
    nusa::Module module;
    module.set_linearaddr(1);
    module.set_error(!failed);
    engine->configure_get_net_status_transmit_ops(&module, port, network);
    EXPECT_EQ(run_all(), 1);
    EXPECT_EQ(module.error(), failed) << port << " " << network;
  }
}

using LegacyRadioStatus = LegacyRadioSign;

TEST_F(LegacyRadioStatus, IsReadFromTheNetworkThatWasAskedFor) {
  for (const auto& [network, failed] : {std::pair(0, false), std::pair(1, true)}) {
    nusa::Module second_driver;
    second_driver.set_linearaddr(2);
    engine->configure_get_net_status_transmit_ops(&second_driver, usb_port, network);
    run_one();
    EXPECT_EQ(second_driver.error(), failed) << network;
  }
}

using SignalStrength = InstalledSign;

TEST_F(SignalStrength, ClientsAreSampledInTurn) {
  south.set_silent(1);
  for (int run = 0; run < 3; ++run) {
    engine->set_op(UpdateRssiLeds);
    EXPECT_EQ(run_all(), 1);
  }
  std::vector<std::pair<std::string, float>> samples;
  for (const auto& event : publisher->events<nusa::ClientStatusMsg>(topic::client_status)) {
    samples.emplace_back(event.client_uuid(), event.rx_signal_str_db());
  }
  using testing::Pair;
  EXPECT_THAT(samples,
              ElementsAre(Pair(north_uuid, 64), Pair(south_uuid, 255), Pair(north_uuid, 64)));
  EXPECT_EQ(take_statuses()[south_uuid], nusa::comm_error);
}

}  // namespace
}  // namespace pv5controller::test

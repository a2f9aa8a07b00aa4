#include "fixture.h"

namespace pv5controller::test {
namespace {

std::vector<bool> blanked(const sim::ModuleChain& chain) {
  std::vector<bool> flags;
  for (const sim::Module& module : chain.modules()) flags.push_back(module.blanked);
  return flags;
}

struct Blanking : InstalledSign {
  void request(const std::string& uuid, bool blank) {
    engine->configure_send_blank_display_transmit_ops(uuid, blank ? 2 : 0, false);
  }

  void request_all(bool blank) {
    engine->configure_send_blank_display_transmit_ops("ALL-DISPLAYS-BLANKING", blank, true);
  }
};

TEST_F(Blanking, AllDisplaysGoDarkAndLightAgain) {
  for (const bool blank : {true, false}) {
    request_all(blank);
    EXPECT_EQ(run_all(), 1);
    for (const auto* chain : {&wired, &north, &south}) EXPECT_THAT(blanked(*chain), Each(blank));
    EXPECT_EQ(take_statuses()["south-2"], blank ? nusa::command_blank : nusa::ok);
  }
  EXPECT_EQ(logged("Successfully unblanked all displays"), 1);
  EXPECT_THAT(drivers.frames(), IsEmpty());
}

TEST_F(Blanking, OnlyNetworksThatAcknowledgeAreReportedBlank) {
  block_south();
  wired.set_silent(1);
  request_all(true);
  EXPECT_EQ(run_all(), 3);
  auto statuses = take_statuses();
  EXPECT_EQ(statuses["north-1"], nusa::command_blank);
  EXPECT_FALSE(statuses.contains("south-1") || statuses.contains("wired-1"));
  EXPECT_EQ(logged("Failed to set radio network 1 on port Sign Port 2"), 3);
  EXPECT_EQ(logged("Successfully blanked all displays"), 0);
}

TEST_F(Blanking, RequestsForSingleDisplaysAreServedInOrderAndReadBack) {
  request("wired-1", true);
  request("wired-2", true);
  request("south-2", true);
  request("wired-1", false);
  request("legacy-1", true);
  request("nowhere", true);
  EXPECT_EQ(run_all(), 6);
  EXPECT_THAT(blanked(wired), ElementsAre(false, false, true, true, false));
  EXPECT_THAT(blanked(south), ElementsAre(false, true));
  auto statuses = take_statuses();
  EXPECT_EQ(statuses["wired-2-2"], nusa::command_blank);
  EXPECT_EQ(statuses["nowhere"], nusa::comm_error);
}

TEST_F(Blanking, EachRequestGetsThreeTriesOfItsOwn) {
  north.inject({.kind = FaultKind::silence, .command = command::wrapper});
  wired.inject({.kind = FaultKind::silence, .command = command::wrapper, .count = 2});
  request("north-1", true);
  request("wired-2", true);
  EXPECT_EQ(run_all(), 6);
  EXPECT_EQ(logged("Blank command missed on display with uuid: north-1"), 3);
  EXPECT_EQ(logged("too many times"), 1);
  EXPECT_TRUE(wired.module(3).blanked);

  resources.erase(resource_path::mods_configured);
  request("wired-2", false);
  EXPECT_EQ(run_all(), 3);
}

TEST_F(Blanking, CorrectionCannotUndoANewerRequest) {
  const auto configure = [&](bool blank, int reported_flags) {
    edit_display("wired-2", [&](nusa::Display& display) {
      display.set_displayblanked(blank);
      for (auto* module : modules_of(display)) {
        module->mutable_extstatus()->set_blankdisplayflags(reported_flags);
      }
    });
  };
  engine->verify_display_blanking_status("wired-2");
  configure(true, 4);
  engine->verify_display_blanking_status("wired-2");
  EXPECT_FALSE(engine->any_op_set());

  configure(true, 0);
  request("wired-2", false);
  engine->verify_display_blanking_status("wired-2");
  configure(false, 0);
  EXPECT_EQ(run_all(), 2);
  EXPECT_FALSE(wired.module(3).blanked);

  configure(true, 0);
  engine->verify_display_blanking_status("wired-2");
  EXPECT_EQ(run_all(), 1);
  EXPECT_TRUE(wired.module(3).blanked);
}

TEST_F(Blanking, AModuleWithoutExtendedStatusIsAFaultOnlyOnceItHasAnswered) {
  engine->verify_display_blanking_status("wired-2");  // as configured, before any status read
  EXPECT_EQ(logged("Missing extended status"), 0);

  edit_display("wired-2", [](nusa::Display& display) {
    modules_of(display).back()->set_status(nusa::command_blank);
  });
  engine->verify_display_blanking_status("wired-2");
  EXPECT_EQ(logged("Missing extended status for display wired-2"), 1);
  EXPECT_FALSE(engine->any_op_set());
}

using Reset = InstalledSign;

TEST_F(Reset, EndsTestPatternsBehindEveryClientAndSparesLegacyPorts) {
  for (auto* chain : {&wired, &north, &south}) {
    chain->change_module(2, [](sim::Module& module) { module.display_mode = 4; });
  }
  engine->set_op(GlobalReset);
  run_one();
  for (auto* chain : {&wired, &north, &south}) EXPECT_EQ(chain->module(2).display_mode, 3);
  EXPECT_THAT(drivers.record(), IsEmpty());
  EXPECT_TRUE(engine->status_list_refresh_needed());
  expect_idle();
}

}  // namespace
}  // namespace pv5controller::test

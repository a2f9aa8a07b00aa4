#include "fixture.h"

namespace pv5controller::test {
namespace {

struct Diagnostics : InstalledSign {
  Diagnostics() { reset_displays(); }

  nusa::TestUpdateMsg run_test(const std::string& name, int value = 0) {
    nusa::BaseMsg request;
    request.set_command(name);
    request.set_value(value);
    resources.set(resource_path::run_test, request);
    engine->set_op(RunTest);
    EXPECT_EQ(run_all(), 1);
    return publisher->events<nusa::TestUpdateMsg>(topic::test_update).back();
  }
};

TEST_F(Diagnostics, PatternShowsOnOneDisplayAndItsEndIsNotLostDuringTheRun) {
  engine->configure_display_tpat_transmit_ops(7, 2, south_uuid);
  during_operation([this] { return !south.frames().empty(); },
                   [this] { engine->configure_display_tpat_transmit_ops(0, 2, south_uuid); });
  run_one();
  EXPECT_EQ(south.module(2).display_mode, 4);
  EXPECT_EQ(south.module(2).test_pattern, 7);
  EXPECT_EQ(south.module(1).display_mode, 3);
  EXPECT_EQ(run_all(), 1);
  EXPECT_EQ(south.module(2).display_mode, 3);
  EXPECT_FALSE(south.passthrough().open);
  EXPECT_THAT(north.frames(), IsEmpty());
}

TEST_F(Diagnostics, RequestForAClientOutOfReachIsDroppedUnsent) {
  block_south();
  engine->ports[1].networks[0].set_client_uuid("short");
  const std::pair<const char*, int> cases[] = {{south_uuid, 3}, {"short", 1}, {"nobody", 1}};
  for (const auto& [client, tries] : cases) {
    engine->configure_display_tpat_transmit_ops(7, 0, client);
    EXPECT_EQ(run_all(), tries) << client;
    engine->configure_mod_cal_transmit_ops(1, 50, client);
    EXPECT_EQ(run_all(), tries) << client;
  }
  EXPECT_THAT(north.frames(), IsEmpty());
  EXPECT_THAT(south.frames(), IsEmpty());
}

TEST_F(Diagnostics, CalibrationReportsWhetherTheModuleAnswered) {
  for (const bool silent : {true, false}) {
    wired.set_silent(2, silent);
    engine->configure_mod_cal_transmit_ops(3, 50, "wired");
    EXPECT_EQ(run_all(), 1);
    EXPECT_EQ(has_error(ErrorCode::DisplayCommError), silent);
  }
  EXPECT_EQ(logged("No response to calibration command"), 1);
  EXPECT_EQ(wired.module(3).calibration, 50);
}

TEST_F(Diagnostics, SignWidePatternReachesBothGenerations) {
  block_south();
  EXPECT_FALSE(run_test("test_pattern", 2).pass());
  EXPECT_EQ(wired.module(5).test_pattern, 2);
  EXPECT_EQ(north.module(2).test_pattern, 2);
  EXPECT_EQ(drivers.frames(17).size(), 2);
  EXPECT_THAT(south.frames(), IsEmpty());
}

TEST_F(Diagnostics, OtherTestsPublishTheirNameAndResult) {
  engine->set_op(RunTest);
  EXPECT_EQ(run_all(), 1);
  EXPECT_EQ(logged("Empty Test Received"), 1);
  for (const char* name : {"232_loopback", "485_cross_loopback", "unknown"}) {
    const auto result = run_test(name);
    EXPECT_EQ(result.type(), name);
    EXPECT_FALSE(result.pass());
  }
}

}  // namespace
}  // namespace pv5controller::test

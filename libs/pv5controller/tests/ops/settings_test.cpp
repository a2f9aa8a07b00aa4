#include "fixture.h"

namespace pv5controller::test {
namespace {

using namespace std::chrono_literals;

struct Settings : InstalledSign {
  void store_manual_level(int percent) {
    nusa::Dimming dimming;
    dimming.set_mode("M");
    dimming.set_level(percent);
    dimming.set_max(100);
    resources.set(resource_path::dimming, dimming);
    engine->set_op(SendDimming);
  }

  void request_mapping(const std::string& uuid, const std::string& client, int line) {
    auto tree = configured();
    nusa::Display display = *get_display_by_uuid(&tree, uuid).display;
    display.mutable_frameselect(0)->set_price(line);
    engine->update_display_frame_mapping(display, client);
  }
};

TEST_F(Settings, DimmingFontAndFramesReachEveryNetwork) {
  store_manual_level(100);
  nusa::Font font;
  font.set_style(nusa::Font::Bold);
  resources.set(resource_path::font, font);
  auto frames = resources.get<nusa::Frames>(resource_path::frames).value();
  frames.mutable_frames(0)->set_hold_seconds(7);
  resources.set(resource_path::frames, frames);
  engine->set_op(SendFontStyle | SendFrameConfig);
  errors->set_error(ErrorCode::DisplayCommError);

  EXPECT_EQ(run_all(), 3);
  for (const sim::ModuleChain* chain : {&wired, &north, &south}) {
    const sim::Module last = chain->modules().back();
    EXPECT_EQ(last.record.dimming_level, 1023);
    EXPECT_EQ(last.windows[0].font_style, nusa::Font::Bold - 1);
    EXPECT_EQ(last.windows[0].hold_seconds, 7);
  }
  EXPECT_EQ(drivers.driver(2).dimming_mode, 0);
  EXPECT_FALSE(has_error(ErrorCode::DisplayCommError));
}

TEST_F(Settings, FailureOfOneNetworkOutlastsTheSuccessOfTheNext) {
  north.inject({.kind = FaultKind::silence, .command = command::dimming});
  store_manual_level(100);
  run_one();
  EXPECT_EQ(south.module(1).record.dimming_level, 1023);
  EXPECT_EQ(logged("No response to dimming command"), 1);
  EXPECT_TRUE(has_error(ErrorCode::DisplayCommError));
}

TEST_F(Settings, WhatCannotBeReadIsTriedThreeTimesAndNeverSent) {
  resources.erase(resource_path::dimming);
  resources.erase(resource_path::frames);
  resources.set(resource_path::font, configured());
  engine->set_op(SendDimming | SendFontStyle | SendFrameConfig);
  request_mapping("wired-1", "wired", 4);
  EXPECT_EQ(run_all(), 12);
  EXPECT_THAT(wired.frames(), IsEmpty());
  EXPECT_TRUE(has_error(ErrorCode::DisplayCommError));
}

TEST_F(Settings, EveryDisplayGetsItsLatestMapping) {
  request_mapping("wired-2", "wired", 4);
  request_mapping("south-2", south_uuid, 5);
  request_mapping("south-2", south_uuid, 6);
  request_mapping("north-1", "unknown", 9);
  during_operation([] { return true; }, [&] { request_mapping("wired-2", "wired", 7); });
  EXPECT_EQ(run_all(), 4);
  EXPECT_EQ(wired.module(4).windows[0].content, 7);
  EXPECT_EQ(south.module(2).windows[0].content, 6);
  EXPECT_EQ(logged("Comm port for client unknown not found...aborting for this display"), 1);
  EXPECT_FALSE(has_error(ErrorCode::DisplayCommError));
}

TEST_F(Settings, MappingNeverGoesToAnotherClientAndDoesNotBlockForEver) {
  block_south();
  request_mapping("south-1", south_uuid, 5);
  EXPECT_EQ(run_all(), 3);
  engine->ports[1].networks[1].set_client_uuid("short");
  request_mapping("south-1", "short", 5);
  EXPECT_EQ(run_all(), 1);
  EXPECT_THAT(modem.frames(command::product_id), IsEmpty());
  EXPECT_TRUE(has_error(ErrorCode::DisplayCommError));
}

TEST_F(Settings, UnacknowledgedMappingIsAnError) {
  wired.set_silent(2);
  request_mapping("wired-2", "wired", 4);
  EXPECT_EQ(run_all(), 1);
  EXPECT_TRUE(has_error(ErrorCode::DisplayCommError));
}

TEST_F(Settings, LegacyMappingIsFollowedByThePrices) {
  store_prices({"1.119", "2.229", "3.339"});
  request_mapping("legacy-1", "legacy", 2);
  run_one();
  run_one();
  EXPECT_EQ(drivers.driver(1).shown(), "");
  clock.advance(6s);
  run_one();
  EXPECT_THAT(drivers.all_shown(), ElementsAre("3.339", "2.229"));
}

}  // namespace
}  // namespace pv5controller::test

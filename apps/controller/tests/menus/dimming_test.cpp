#include "fixture.h"

namespace panel {
namespace {

using namespace pv5controller;

class DimmingMenu : public Menus {
 protected:
  const Script to_intensity{{"DIMMING|AUTOMATIC <", "sw"},
                            {"DIMMING|MANUAL <", "e"},
                            {"INTENSITY  63<|ENTER TO SET", "sww"}};
  const std::string dimmed = "INTENSITY  61<^|ENTER TO SET";
  SolviConfig_s& config = manager->sign_config;
};

TEST_F(DimmingMenu, ManualLevelAndBackToAutomatic) {
  EXPECT_TRUE(walk(MenuDimming, to_intensity + Script{{dimmed, "e"}}));
  for (const auto& network : drivers) {
    EXPECT_EQ(network.driver(1).dimming_mode, 0);
    EXPECT_EQ(network.driver(1).dimming_level, 61);
  }
  EXPECT_EQ(config.manualLevel, 61);
  EXPECT_EQ(eeprom.legacy.sign_config, config);

  EXPECT_TRUE(walk(MenuDimming, {{"DIMMING|MANUAL <", "w"}, {"DIMMING|AUTOMATIC <", "e"}}));
  EXPECT_EQ(drivers[1].driver(1).dimming_mode, 1);
  EXPECT_EQ(config, default_sign_config);
  EXPECT_EQ(eeprom.legacy.sign_config, config);
}

TEST_F(DimmingMenu, EscapeRestoresTheSettingsButNotTheSign) {
  EXPECT_TRUE(walk(MenuDimming, to_intensity + Script{{dimmed, "q"}}));
  EXPECT_EQ(config, default_sign_config);
  EXPECT_EQ(eeprom.legacy.sign_config, config);
  EXPECT_EQ(drivers[0].driver(1).dimming_level, 61);
}

TEST_F(DimmingMenu, AnIntensityFromThePosOutlastsTheScreenThatItCloses) {
  const auto pos_dims = [&] {
    config.manualLevel = 20;
    keypad->RunColdFunc([] {});
  };
  EXPECT_TRUE(walk(MenuDimming, to_intensity + Script{{dimmed, "", pos_dims}}));
  EXPECT_EQ(config.manualLevel, 20);
}

TEST_F(DimmingMenu, AFailedCommandAfterAnArrowEndsTheScreen) {
  const auto lose_network = [] {
    engine.ports[0].networks[1].set_atn_number(comm_option::network::no_atn_number);
  };
  EXPECT_TRUE(walk(MenuDimming, to_intensity + Script{{dimmed, "w", lose_network}}));
}

TEST_F(DimmingMenu, BlankingAndRestartReachEveryNetwork) {
  const Script to_question{{"DIMMING|AUTOMATIC <", "ww"},
                           {"DIMMING|BLANK SIGN <", "e"},
                           {"BLANK THE SIGN?|   <ENT> YES"}};
  EXPECT_TRUE(walk(MenuDimming, to_question + Script{{"BLANK THE SIGN?|   <CLR> NO", "q"}}));
  EXPECT_FALSE(drivers[0].driver(1).blanked);

  EXPECT_TRUE(walk(MenuDimming, to_question + Script{{"BLANK THE SIGN?|   <CLR> NO", "e"}}));
  for (const auto& network : drivers) EXPECT_TRUE(network.driver(3).blanked);

  EXPECT_TRUE(walk(MenuDimming, {{"RESTART SIGN?|   <ENT> YES", "e"}}));
  for (const auto& network : drivers) EXPECT_FALSE(network.driver(3).blanked);
  EXPECT_EQ(config, default_sign_config);
}

TEST_F(DimmingMenu, ThePosAndAnRtdUnitComeFirst) {
  pos_link.config.posType = pos_type::generic;
  pos_link.SetDimmingPOSControlled();
  EXPECT_TRUE(walk(MenuDimming, {{"DIMMING IS POS|CTRLD. OVERRIDE?", "w"}}));
  eeprom.legacy.tables.rtd_addresses[0] = 1;
  EXPECT_TRUE(walk(MenuDimming, {}));
}

}  // namespace
}  // namespace panel

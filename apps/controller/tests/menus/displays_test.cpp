#include <pv5controller/resource_paths.h>
#include <tansy/paths.h>

#include <algorithm>

#include "fixture.h"

namespace panel {
namespace {

using namespace pv5controller;

class DisplayMenus : public Menus {
 protected:
  DisplayMenus() { line.line.link_at(tansy::paths::rs485_port_a); }

  /// As after a detection that has found every driver.
  static void know_drivers() {
    LegacySettings settings;
    for (int network = 0; network < 2; ++network) {
      settings.tables.line_map.set(network, 0, 0b111);
      for (int position = 0; position < 3; ++position) {
        settings.tables.driver_info_table.set(network, position, 0x10);
      }
    }
    std::vector<comm_option> no_ports;
    manager->InitR3700(no_ports, gpio, keypad, lcd, serial, settings);
    refresh_eeprom_image();
    eeprom.address_table_built = 1;
  }

  static bool configure(const Script& script) {
    return walk(MenuEntry, in_display_menu(1, "CONFIGURATION|ENT TO SELECT") + script);
  }

  static bool view_status(const Script& script) {
    return walk(MenuEntry, in_diagnostics(0, "DISPLAY STATUS|ENT TO SELECT") + script);
  }

  std::function<void()> expect_patterns(int first, int second) {
    return [=, this] {
      EXPECT_EQ(drivers[0].driver(2).test_pattern, first);
      EXPECT_EQ(drivers[1].driver(2).test_pattern, second);
    };
  }

  const Script to_second_network{{"SELECT NETWORK|1            ^<", "s"},
                                 {"SELECT NETWORK|2            ^<", "e"}};
  const Script to_displays{{"DISPLAY STATUS|GET STATUS?", "e"},
                           {"SELECT NETWORK|             ^<1", "w"},
                           {"SELECT NETWORK|             ^<2", "e"}};
};

TEST_F(DisplayMenus, TestPatternsReachEveryNetworkAndEndWithTheScreen) {
  const Script open = in_diagnostics(2, "TEST PATTERNS|ENT TO START");
  EXPECT_TRUE(walk(MenuEntry, open + Script{{"ENTER CYCLE BITS|CLEAR TO EXIT", "q"}}));
  EXPECT_TRUE(drivers[0].record().empty());

  EXPECT_TRUE(walk(MenuEntry, open + Script{{"ENTER CYCLE BITS|CLEAR TO EXIT", "w"},
                                            {"ENTER DIAGNOSTIC|CLEAR TO EXIT", "w"},
                                            {"ENTER CYCLE NUMS|CLEAR TO EXIT", "eq"}}));
  for (const auto& network : drivers) {
    std::vector<int> patterns;
    for (const auto& frame : network.frames()) patterns.push_back(frame.payload.at(1));
    EXPECT_EQ(patterns, (std::vector{2, 0}));
  }
}

TEST_F(DisplayMenus, DetectionRunsAfterACancelAndItsDisplaysAreOfferedAtOnce) {
  server.set(resource_path::mods_available, nusa::ModsAvailable());
  server.set(resource_path::mods_configured, nusa::ModsConfigured());
  engine.cancel_detect_displays();
  eeprom.setup_saved = 1;
  EXPECT_TRUE(walk(MenuEntry, in_diagnostics(1, "DETECT DISPLAYS|ENT TO BEGIN") +
                                  Script{{"SETUP IS SAVED|CLEAR & DETECT?", "e"},
                                         {"ARE YOU SURE?|ENT TO BEGIN", "e"},
                                         {"TEST PATTERNS|ENT TO START", "sse"}} +
                                  to_displays + Script{{"SELECT DISPLAY|SIGN 1 LINE 1 <", "q"}}));
  EXPECT_EQ(eeprom.legacy.tables.line_map.get(1, 0), 0b111);
}

TEST_F(DisplayMenus, StatusDetectsTheDisplaysFirstEvenAfterACancel) {
  server.set(resource_path::mods_available, nusa::ModsAvailable());
  server.set(resource_path::mods_configured, nusa::ModsConfigured());
  engine.cancel_detect_displays();
  EXPECT_TRUE(view_status(to_displays + Script{{"SELECT DISPLAY|SIGN 1 LINE 1 <", "q"}}));
  EXPECT_EQ(eeprom.address_table_built, 1);
}

TEST_F(DisplayMenus, StatusPagesTurnAndFollowTheDriver) {
  know_drivers();
  drivers[1].change_driver(3, [](sim::Driver& driver) {
    driver.status = {};
    driver.status[21] = 0x01;
    driver.status[22] = 0x2A;
    std::ranges::copy(sim::Bytes{0, 5, 14, 9, 2, 124, 0, 59, 23, 31, 11, 100}, &driver.status[28]);
    driver.status[41] = static_cast<std::uint8_t>(-5);
    driver.status[80] = 0x02;
    driver.status[117] = 12;
    driver.status[118] = 2;
    driver.status[125] = 60;
  });
  const auto make_basic = [&] {
    drivers[1].change_driver(3, [](sim::Driver& driver) { driver.status[128] = 7; });
  };
  EXPECT_TRUE(
      view_status(to_displays + Script{{"SELECT DISPLAY|SIGN 1 LINE 1 <", "ww"},
                                       {"SELECT DISPLAY|SIGN 1 LINE 3 <", "e"},
                                       {"DRIVER FIRMWARE|VERSION  012A"},
                                       {"CURRENT DAY/TIME|03/09/24 14:05"},
                                       {"LAST RESET TIME|12/31/00 23:59"},
                                       {"CURRENT TEMP|-05*F"},
                                       {"TEMP SENSOR|OFFSET 12*F"},
                                       {"DIM LEVEL 63|0=DIM 63=BRIGHT"},
                                       {"DIMMING MODE|AUTOMATIC"},
                                       {"TEMP SENSOR OK|LIGHT SENSE FAIL"},
                                       {"COM1 DEVICE|RADIO DETECTED"},
                                       {"TIMING REFERENCE|60Hz AC DETECTED", "", make_basic},
                                       {"LIGHT SENSOR|FAIL", "e"},
                                       {"DISPLAY STATUS|GET STATUS?", "q"}}));
}

TEST_F(DisplayMenus, StatusSaysWhyItHasNothingToShow) {
  eeprom.address_table_built = 1;
  EXPECT_TRUE(view_status(to_displays + Script{{"NO DISPLAYS|DETECTED"}}));

  know_drivers();
  drivers[1].remove_driver(1);
  EXPECT_TRUE(view_status(to_displays + Script{{"SELECT DISPLAY|SIGN 1 LINE 1 <", "e"},
                                               {"ERROR - CAN'T|GET STATUS"},
                                               {"DISPLAY STATUS|GET STATUS?", "q"}}));

  engine.ports[0].set_pv3(false);
  EXPECT_TRUE(
      view_status({{"NO BIDIRECTIONAL|LINK DETECTED"}, {"DETECT DISPLAYS|ENT TO BEGIN", "q"}}));
}

TEST_F(DisplayMenus, LineMappingReachesTheManagerAndIgnoresColdKeys) {
  know_drivers();
  const auto expect_mapped = [] {
    EXPECT_EQ(manager->legacy_tables().driver_info_table.get(1, 2), 4 << 5 | 0x10);
    EXPECT_EQ(eeprom.legacy.tables, manager->legacy_tables());
  };
  EXPECT_TRUE(
      configure(Script{{"CONFIGURATION|LINE MAPPING  <", "e"}} + to_second_network +
                Script{{"SELECT DISPLAY|ADDRESS 00   ^<", "muw", expect_patterns(0, 8)},
                       {"SELECT DISPLAY|ADDRESS 02   ^<", "e"},
                       {"ENT TO COMMIT|ADR 02 LIN 01^<", "", [] { keypad->RunColdFunc([] {}); }},
                       {"ENT TO COMMIT|ADR 02 LIN 01^<", "w"},
                       {"ENT TO COMMIT|ADR 02 LIN 05^<", "e"},
                       {"SELECT DISPLAY|ADDRESS 02   ^<", "q", expect_mapped},
                       {"SENDING|CONFIGURATION"}}));
  expect_patterns(0, 0)();
  EXPECT_TRUE(keypad->coldkeys_enabled());
}

TEST_F(DisplayMenus, StyleReachesTheDriversOfItsNetworkAndOutlastsTheRefresh) {
  const Script open =
      Script{{"CONFIGURATION|LINE MAPPING  <", "w"}, {"CONFIGURATION|STYLE         ^<", "e"}} +
      to_second_network;
  EXPECT_TRUE(configure(open + Script{{"SELECT STYLE|   TAILS 9/10^<", "s", expect_patterns(0, 9)},
                                      {"SELECT STYLE|NO TAILS 9/10^<", "ww"},
                                      {"SELECT STYLE|NO TAILS 9   ^<", "eq"}}));
  refresh_eeprom_image();
  EXPECT_EQ(eeprom.legacy.tables.driver_type.bytes, (std::array<std::uint8_t, 4>{0, 3}));
  EXPECT_EQ(drivers[1].driver(1).type_bits & 7, 3);
  EXPECT_EQ(drivers[0].driver(1).type_bits & 7, 0);
  expect_patterns(0, 0)();
}

TEST_F(DisplayMenus, ARateDisplayHasNoStyleWithTenths) {
  set_function(sign_function::rate_display);
  EXPECT_TRUE(walk(MenuEntry, in_display_menu(2, "CONFIGURATION|ENT TO SELECT") +
                                  Script{{"CONFIGURATION|LINE MAPPING  <", "we"},
                                         {"SELECT NETWORK|1            ^<", "e"},
                                         {"SELECT STYLE|   TAILS 9   ^<", "sss"},
                                         {"SELECT STYLE|NO TAILS 9   ^<", "eq"}}));
  EXPECT_EQ(drivers[0].driver(1).type_bits & 7, 7);
}

TEST_F(DisplayMenus, DimmingBoundsAreScaledToTenBits) {
  EXPECT_TRUE(configure({{"CONFIGURATION|LINE MAPPING  <", "ww"},
                         {"CONFIGURATION|DIMMING       ^", "e"},
                         {"SELECT NETWORK|1            ^<", "e", expect_patterns(14, 0)},
                         {"MAX DIMMING: 03F|ENT TO CONFIRM", "swe"},
                         {"MIN DIMMING: 000|ENT TO CONFIRM", "wsse"},
                         {"POS SETTINGS|ENT TO MODIFY", "q"}}));
  EXPECT_EQ(drivers[0].driver(1).upper_bound, 1007);
  EXPECT_EQ(drivers[0].driver(1).lower_bound, 47);
  expect_patterns(0, 0)();
}

}  // namespace
}  // namespace panel

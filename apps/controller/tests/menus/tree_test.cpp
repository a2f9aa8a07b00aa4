#include "fixture.h"
#include "panel/functions.h"
#include "panel/menu_state.h"

namespace panel {
namespace {

using namespace pv5controller;

TEST_F(Menus, ListsWrapBothWaysAndOfferWhatTheFunctionHas) {
  const Script gas_price{
      {"DIAGNOSTICS MENU|ENT TO BEGIN", "s"}, {"DISPLAY MENU|ENT TO BEGIN", "e"},
      {"PRICE OPTIONS|ENT TO SELECT", "w"},   {"CONFIGURATION|ENT TO SELECT", "w"},
      {"POS SETTINGS|ENT TO MODIFY", "w"},    {"POS PRICE OFFSET|ENT TO MODIFY", "w"},
      {"MODEM|ENT TO SELECT", "w"},           {"PRICE OPTIONS|ENT TO SELECT", "q"}};
  EXPECT_TRUE(walk(MenuEntry, gas_price));

  set_function(sign_function::rate_display);
  EXPECT_TRUE(walk(MenuEntry, {{"DIAGNOSTICS MENU|ENT TO BEGIN", "wew"},
                               {"DISPLAY OPTION|ENT TO EDIT", "ss"},
                               {"POS SETTINGS|ENT TO MODIFY", "q"}}));

  set_function(sign_function::xpbr);
  EXPECT_TRUE(walk(MenuEntry, {{"DIAGNOSTICS MENU|ENT TO BEGIN", "e"},
                               {"COM DIAGNOSTICS|ENT TO SELECT", "s"},
                               {"ABOUT|ENT TO VIEW", "we"},
                               {"DIAGNOSTICS|COM PORT TESTS", "e"},
                               {"DIAGNOSTICS|DETECT RADIOS", "e"},
                               {"DIAGNOSTICS|VIEW RADIOS", "e"},
                               {"0 MAPS TO 0|MAC 001122   ^<", "q"}}));
}

TEST_F(Menus, MenuKeyClosesTheMenuForGoodAndUpdateRunsAfterIt) {
  const auto pending_after = [](const std::string& key) {
    EXPECT_TRUE(walk(MenuEntry, in_diagnostics(4, "ABOUT|ENT TO VIEW") +
                                    Script{{"ABOUT ~ FIRMWARE|KV-XXXXXXX  1.1"},
                                           {"ABOUT ~ FUNCTION|GAS PRICE", key,
                                            [] { EXPECT_TRUE(menu_open); }}}));
    EXPECT_FALSE(menu_open);
    keypad->get_key();
    return keypad->cold_func != nullptr;
  };
  EXPECT_FALSE(pending_after("m"));
  EXPECT_TRUE(pending_after("u"));
}

TEST_F(Menus, FirstMenuPressOnlyAcknowledgesAFailedPriceUpdate) {
  manager->price_retry_mode = 1;
  reporter->set_error(nusa::ErrorCode::PriceUpdateError);
  EXPECT_TRUE(walk(MenuEntry, {}));
  EXPECT_EQ(reporter->get_highest_priority_error_code(), std::nullopt);
  EXPECT_TRUE(walk(MenuEntry, {{"DIAGNOSTICS MENU|ENT TO BEGIN", "q"}}));
}

TEST_F(Menus, AStopEndsEveryScreenWithoutStoring) {
  pos_link.config.posType = pos_type::generic;
  eeprom.address_table_built = 1;
  const std::string configuration = "CONFIGURATION|ENT TO SELECT";
  const Script paths[] = {
      in_diagnostics(0, "DISPLAY STATUS|ENT TO SELECT") +
          Script{{"DISPLAY STATUS|GET STATUS?", "e"}},
      in_diagnostics(2, "TEST PATTERNS|ENT TO START"),
      in_diagnostics(3, "COM DIAGNOSTICS|ENT TO SELECT") +
          Script{{"DIAGNOSTICS|POS PORT MONITOR", "e1"}},
      in_diagnostics(4, "ABOUT|ENT TO VIEW"),
      in_display_menu(0, "PRICE OPTIONS|ENT TO SELECT") +
          Script{{"ACTIVE PRICES|1            ^<", "e55"}},
      in_display_menu(1, configuration) + Script{{"CONFIGURATION|LINE MAPPING  <", "e"},
                                                 {"SELECT NETWORK|1            ^<", "e"},
                                                 {"SELECT DISPLAY|ADDRESS 00   ^<", "es"}},
      in_display_menu(1, configuration) +
          Script{{"CONFIGURATION|LINE MAPPING  <", "we"}, {"SELECT NETWORK|1            ^<", "es"}},
      in_display_menu(2, "POS SETTINGS|ENT TO MODIFY") + Script{{"POS INTERFACE|GENERIC ^<", "s"}},
      in_display_menu(3, "POS PRICE OFFSET|ENT TO MODIFY") + Script{{"LN11P+.00 ^<FSET|VAL", "s"}},
      in_display_menu(4, "MODEM|ENT TO SELECT") + Script{{"Modem Select:|Disabled", "we"}},
  };
  const EepromBytes before = to_bytes(eeprom);
  for (const Script& path : paths) {
    SCOPED_TRACE(path.back().screen);
    EXPECT_FALSE(walk(MenuEntry, path));
    EXPECT_TRUE(keypad->coldkeys_enabled());
    EXPECT_EQ(to_bytes(eeprom), before);
  }
  EXPECT_FALSE(walk(MenuDimming, {{"DIMMING|AUTOMATIC <", "wes"}}));
  EXPECT_FALSE(walk([] { MenuManualLinePrice(1); }, {}));
  EXPECT_EQ(to_bytes(eeprom), before);
}

TEST_F(Menus, SelectFunctionCyclesAndStoresOnlyOnEnter) {
  const KeyFunction select = [] { MenuSelectFunction([] { return 0; }); };
  eeprom.function = 16;
  eeprom.address_table_built = 1;
  EXPECT_FALSE(walk(select, {{"SELECT FUNCTION|GAS PRICE     <^", "wq"}}));
  EXPECT_EQ(eeprom.function, 16);

  EXPECT_TRUE(walk(select, {{"SELECT FUNCTION|GAS PRICE     <^", "w"},
                            {"SELECT FUNCTION|RATE DISPLAY  <^", "s"},
                            {"SELECT FUNCTION|GAS PRICE     <^", "s"},
                            {"SELECT FUNCTION|XPBR          <^", "e"}}));
  EXPECT_EQ(stored_function(), sign_function::xpbr);
  EXPECT_EQ(eeprom.address_table_built, 0);
}

TEST_F(Menus, ModemChangeIsSavedBeforeTheProgramStops) {
  const Script open = in_display_menu(4, "MODEM|ENT TO SELECT");
  EXPECT_TRUE(walk(MenuEntry, open + Script{{"Modem Select:|Disabled", "e"},
                                            {"PRICE OPTIONS|ENT TO SELECT", "q"}}));
  EXPECT_FALSE(walk(MenuEntry, open + Script{{"Modem Select:|Disabled", "s"},
                                             {"Modem Select:|Enabled", "e"},
                                             {"Save? ENTER:YES|CLEAR: NO", "e"}}));
  EXPECT_EQ(lcd->line(2), "RESTARTING...   ");
  eeprom = {};
  load_eeprom_image();
  EXPECT_EQ(eeprom.modem_enabled, 1);
}

}  // namespace
}  // namespace panel

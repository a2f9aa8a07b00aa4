#include <pv5controller/price/price.h>

#include "fixture.h"
#include "panel/price_tables.h"

namespace panel {
namespace {

using namespace pv5controller;

class PriceMenus : public Menus {
 protected:
  PriceMenus() { set_all_prices(old_price); }

  static void second_line() { MenuManualLinePrice(1); }
  static std::string price(std::size_t entry) {
    return Price(manager->price_records[entry]).text();
  }

  const data3_s old_price{record_type::decimal, price_layout::with_tenths, {0x02, 0x50, 0x05}};
  const std::string entry_screen = "LINE 2 PRICE1|$2.50   9/10";
};

TEST_F(PriceMenus, WhatAManualEntryStores) {
  const std::pair<std::string, PriceDigits> cases[] = {
      {"345e", {0xF3, 0x45, '9'}},   {"99e", {0xF0, 0x99, '9'}},  {"5e", {0xF0, 0x05, '9'}},
      {"12345e", {0xF3, 0x45, '9'}}, {"qe", {0xFF, 0xFF, '9'}},   {"34qq", old_price.digits},
      {"34m", old_price.digits},     {"345u", {0xF3, 0x45, '9'}},
  };
  for (const auto& [keys, digits] : cases) {
    set_all_prices(old_price);
    EXPECT_TRUE(walk(second_line, {{entry_screen, keys}}));
    EXPECT_EQ(manager->price_records[1].digits, digits) << keys;
    EXPECT_EQ(eeprom.line_prices, manager->price_records);
    keypad->RemoveKeyFromBuffer();
  }
}

TEST_F(PriceMenus, EachActiveFrameIsEnteredAndAPosLineAsksFirst) {
  eeprom.legacy.tables.frame_mask = 0b101;
  pos_link.config.posType = pos_type::gsite;
  pos_link.config.lineEnabled[1] = 1;
  const std::string question = "THIS PRICE POS|CTRLD. OVERRIDE?";
  EXPECT_TRUE(walk(second_line, {{question, "w"}}));
  EXPECT_TRUE(walk(second_line, {{question, "e"},
                                 {entry_screen, "111e"},
                                 {question, "e"},
                                 {"LINE 2 PRICE3|$2.50   9/10", "333e"}}));
  EXPECT_EQ(price(1), "1.119");
  EXPECT_EQ(price(6), "2.505");
  EXPECT_EQ(price(11), "3.339");
}

TEST_F(PriceMenus, FramesAndHoldTimeOutlastTheRefresh) {
  EXPECT_TRUE(walk(MenuEntry, in_display_menu(0, "PRICE OPTIONS|ENT TO SELECT") +
                                  Script{{"ACTIVE PRICES|1            ^<", "w"},
                                         {"ACTIVE PRICES|123          ^<", "ww"},
                                         {"ACTIVE PRICES|1 3          ^<", "e"},
                                         {"SET HOLD TIME2.0|", "15"},
                                         {"SET HOLD TIME1.5|", "e"},
                                         {"SET HOLD TIME2.0|", "45eq"}}));
  refresh_eeprom_image();
  EXPECT_EQ(eeprom.legacy.tables.frame_mask, 0b101);
  EXPECT_EQ(eeprom.legacy.tables.frame_hold, 0x45);
}

TEST_F(PriceMenus, DisplayOptionChangesThePricesOnlyWhenAStyleIsChosenAndConfirmed) {
  set_function(sign_function::rate_display);
  const Script open = in_display_menu(1, "DISPLAY OPTION|ENT TO EDIT");
  EXPECT_TRUE(walk(MenuEntry, open + Script{{"DISPLAY OPTION|$0.00 <", "se"},
                                            {"CONFIGURATION|ENT TO SELECT", "q"}}));
  EXPECT_EQ(manager->price_records[14], old_price);

  EXPECT_TRUE(walk(MenuEntry, open + Script{{"DISPLAY OPTION|$0.00 <", "ww"},
                                            {"DISPLAY OPTION|$0.000 <", "e"},
                                            {"DISPLAY $0.000|ENTER TO UPDATE", "eq"}}));
  EXPECT_EQ(manager->price_records[14], (data3_s{record_type::decimal, 0x31}));
}

}  // namespace
}  // namespace panel

#include "panel/price_view.h"

#include <gtest/gtest.h>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/legacy_timers.h"
#include "panel/price_tables.h"

namespace panel {
namespace {

using namespace pv5controller;

class View : public testing::Test {
 protected:
  View() {
    lcd->init();
    pos_link.setLCDInterface(lcd);
    port.add_network();
    eeprom.function = sign_function::gas_price;
    eeprom.legacy.tables.frame_mask = 0b001;
    eeprom.legacy.tables.frame_hold = 0x30;
    set_all_prices({14, 0x21, {0xF3, 0x45, '9'}});
  }

  /// Both lines without the last place, where the POS link shows its state.
  std::string shown_after(int tenths) {
    for (int tick = 0; tick < tenths * 10; ++tick) tick_legacy_timers(false);
    show_line_prices(port);
    return lcd->line(1) + '|' + lcd->line(2).substr(0, 15);
  }

  comm_option port;
};

TEST_F(View, ShowsTheLineInItsLayoutAndStyle) {
  cold_key_line_down();
  EXPECT_EQ(shown_after(0), "LINE PRICE1     |1 <  $3.45 9/10");

  manager->price_records[1].digits[2] = 7;
  eeprom.legacy.tables.driver_type.set(0, 0, style_without_tenths_suffix);
  cold_key_line_up();
  EXPECT_EQ(shown_after(0), "LINE PRICE1     |2 <^ $3.45 7   ");

  manager->price_records[4] = {14, 0x22, {0x12, 0x34, 0}};
  manager->price_retry_mode = 1;
  for (int i = 0; i < 9; ++i) cold_key_line_up();
  EXPECT_EQ(shown_after(0), "LINE PRICE1 -RTX|5 ^  $12.34    ");
}

TEST_F(View, PagesThroughTheActiveFramesAndShowsEachOffsetAfterASecond) {
  eeprom.legacy.tables.frame_mask = 0b101;
  pos_link.config.posType = pos_type::gsite;
  pos_link.config.lineEnabled[0] = 1;
  pos_link.offsets[10] = {.offset = 5, .offset_negative = offset_subtracted};
  EXPECT_EQ(shown_after(0).substr(0, 16), "LINE PRICE3 -POS");
  EXPECT_EQ(shown_after(9).substr(0, 16), "LINE PRICE3 -POS");
  EXPECT_EQ(shown_after(1).substr(0, 16), "LINE PRICE3 -.05");
  EXPECT_EQ(shown_after(20).substr(0, 16), "LINE PRICE1 -POS");
  EXPECT_EQ(shown_after(10).substr(0, 16), "LINE PRICE1 +.00");
}

TEST_F(View, StoredPriceThatClaimsTooManyDigitsIsInvalid) {
  EXPECT_TRUE(valid_price({14, 0x21, {0xF3, 0x45, '9'}}));
  EXPECT_FALSE(valid_price({14, 0x21, {0xF3, 0x45, 9}}));
  EXPECT_FALSE(valid_price({14, 0x44, {0x12, 0x34, '9'}}));
}

TEST(PriceStyles, CycleAndStartOverAfterAnUnknownOne) {
  data3_s record{14, 0x21, {1, 2, 3}};
  std::vector<int> layouts;
  for (int i = 0; i < 8; ++i) {
    next_price_style(record);
    layouts.push_back(record.layout);
  }
  EXPECT_EQ(layouts, (std::vector{0x22, 0x31, 0x40, 0x24, 0x23, 0x02, 0x13, 0x22}));
  EXPECT_EQ(record.digits, PriceDigits{});
}

}  // namespace
}  // namespace panel

#include <gmock/gmock.h>
#include <pv5controller/panel/lcd.h>

#include <sstream>
#include <vector>

namespace pv5controller {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class Lcd : public testing::Test {
 protected:
  Lcd() { lcd.init(); }

  std::string take_console() { return std::exchange(console, std::ostringstream()).str(); }

  /// What a drawing step leaves on an empty line 1.
  template <typename Draw>
  std::string drawn(Draw draw) {
    lcd.init();
    draw();
    return lcd.line(1).substr(0, lcd.get_lcd_show_cursor());
  }

  std::ostringstream console;
  lcdDisplay lcd{console};
};

TEST_F(Lcd, TextStaysOnItsLineAndLeavesAGapBeforeTheCursor) {
  lcd.put2("AB");
  EXPECT_EQ(lcd.get_lcd_show_cursor(), 19);
  lcd.put1("01234567890123456789");
  EXPECT_EQ(lcd.get_lcd_show_cursor(), 16);
  lcd.putstr("WXYZ", 29);
  lcd.putch('!');  // the cursor is off the screen, and comes back to its last place
  EXPECT_EQ(lcd.line(2), "AB           WXY");
  lcd.putch('?');
  lcd.set_lcd_show_buf_idx(200, 'x');
  EXPECT_EQ(lcd.get_lcd_show_buf_idx(32), ' ');
  EXPECT_EQ(lcd.line(1) + lcd.line(2), "0123456789012345AB           WX?");
}

TEST_F(Lcd, NumbersAreShownByTheirLayoutAndNeverBeyondTheirBytes) {
  const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
      {{14, 0x31, 0x12, 0x39}, "1.239"},
      {{14, 0x22, 0x12, 0x34}, "12.34"},
      {{14, 0x21, 0xF1, 0x23, '9'}, "1.23"},
      {{14, 0x12, 0x01, 0x23}, "12.3"},
      {{14, 0x40, 0x12, 0x34}, ".1234"},
      {{14, 0x30, 0x01, 0x23}, "0.123"},
      {{14, 0x04, 0x12, 0x34}, "1234"},
      {{11, 3, 0xFF, 0xA7}, "  7"},
      {{11, 200, 0x12}, "12"},
      {{11}, ""},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(drawn([&] { lcd.DataUd(test.first, lcd_mode::show); }), test.second);
  }
  EXPECT_EQ(drawn([&] { lcd.ShowDec(7, 0); }), "07");
  EXPECT_EQ(drawn([&] { lcd.ShowDec(123, 0); }), "123");
}

TEST_F(Lcd, TimesAndDatesFollowTheirFlags) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {0x03, "12:34"},       {0x05, "12:34:56"}, {0x04, "34:56"},
      {0x1D, "12:34:56.78"}, {0x0C, "34:56.7 "}, {0x3C, "34:56.789"},
  };
  for (const auto& [flags, text] : cases) {
    const std::array<std::uint8_t, 8> time{0, 0, flags, 0x12, 0x34, 0x56, 0x78, 0x90};
    EXPECT_EQ(drawn([&] { lcd.TimeUd(time, lcd_mode::show); }), text);
  }
  const date_s date{{11, 2, 0x26}, {11, 2, 0x12}, {11, 2, 0x05}};
  EXPECT_EQ(drawn([&] { lcd.ShowDate(date, lcd_mode::show); }), "12/26/05");
}

TEST_F(Lcd, ConsoleShowsEachChangeOnceAndNothingWhileLocked) {
  lcd.update();
  EXPECT_EQ(take_console(), "\nConsole Lock Activated...\n");
  lcd.put1("HELLO");
  lcd.update();
  EXPECT_EQ(take_console(), "");

  lcd.set_console_lock(false);
  EXPECT_THAT(take_console(), StartsWith("\nConsole Lock Deactivated"));
  lcd.update();
  EXPECT_THAT(take_console(), HasSubstr("\n║HELLO           ║  w = up arrow, s = down arrow\n"));
  lcd.update();
  EXPECT_EQ(take_console(), "");
}

TEST_F(Lcd, ConsoleDrawsTheCharactersOfTheLcdThatATerminalLacks) {
  lcd.set_console_lock(false);
  lcd.put1("1\x80\xA5\x9D\xFE \xC3\x9D");  // the last two are "Ý" in UTF-8
  lcd.put2("\xC3x");
  take_console();
  lcd.update();
  EXPECT_THAT(take_console(), HasSubstr("\n║1•·»? Ý        ║  w = up arrow, s = down arrow\n"
                                        "║?x              ║  u = update display\n"));
  EXPECT_EQ(lcd.get_lcd_show_buf_idx(3), lcd_pending_mark);
}

}  // namespace
}  // namespace pv5controller

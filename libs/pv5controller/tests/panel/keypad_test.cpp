#include <unistd.h>

#include <future>
#include <stdexcept>

#include "keypad_fixture.h"

namespace pv5controller {
namespace {

class Keypad : public KeypadFixture {
 protected:
  /// The codes that the waiting presses deliver to a screen.
  std::string delivered() {
    std::string codes;
    as_cold_function([&] {
      for (keypad.get_key(); keypad.key != key_code::none; keypad.get_key()) {
        codes += static_cast<char>(keypad.key);
      }
    });
    return codes;
  }
};

TEST_F(Keypad, ConsoleCharactersBecomeKeysAndToggleTheLock) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  dup2(ends[0], STDIN_FILENO);
  ASSERT_EQ(write(ends[1], "q\x1Bx3le\nws", 9), 9);
  close(ends[1]);
  EXPECT_TRUE(keypad.KeyRead(lcd));
  EXPECT_FALSE(keypad.KeyRead(lcd));
  EXPECT_TRUE(lcd.get_console_lock());
  EXPECT_EQ(delivered(),
            "\x1B\x1B"
            "3\r\x1F\x1E");
}

TEST_F(Keypad, ImmediateKeysRunAtOnceAndColdKeysAreHandedBack) {
  type("13");
  keypad.get_key();
  EXPECT_EQ(ran, "i");
  keypad.get_key();
  EXPECT_EQ(keypad.cold_func, cold_handler);
  EXPECT_EQ(ran, "i");

  keypad.set_startup(true);
  type("5");
  keypad.get_key();
  EXPECT_EQ(keypad.key, '5');
  EXPECT_EQ(keypad.cold_func, nullptr);
}

TEST_F(Keypad, MenuKeyAsksTheScreenToLeaveAndThenRuns) {
  type("em");
  as_cold_function([&] {
    keypad.get_kmen();
    EXPECT_EQ(keypad.KeyWas(key_class::navigation), key_class::enter);
    keypad.get_kmen();
    EXPECT_EQ(keypad.KeyWas(key_class::navigation), key_class::leave_request);
    EXPECT_TRUE(keypad.ColdKeyInBuffer(key_number::menu));
  });
  keypad.get_key();
  EXPECT_EQ(keypad.cold_func, cold_handler);
}

TEST_F(Keypad, DisabledColdKeysAreDroppedAndRemembered) {
  keypad.disable_coldkeys();
  type("u");
  EXPECT_EQ(delivered(), "");
  EXPECT_FALSE(keypad.cold_break);
  EXPECT_TRUE(keypad.take_dropped_key(key_number::update));
  EXPECT_FALSE(keypad.take_dropped_key(key_number::update));
}

TEST_F(Keypad, FullBufferKeepsItsOrderAndStillTakesAForcedPress) {
  type("123456789012");
  keypad.ForceKeyPress(key_number::enter | key_pressed);
  EXPECT_EQ(delivered(), "12345678\r");
}

TEST_F(Keypad, NoOldOrUnknownPressEverRuns) {
  type("12");
  delivered();
  as_cold_function([&] {
    keypad.RunColdFunc(cold_handler);
    EXPECT_TRUE(keypad.KeyWas(key_class::leave_request));
    EXPECT_FALSE(keypad.ColdKeyInBuffer(key_number::escape));
    keypad.RemoveKeyFromBuffer();
  });
  keypad.ForceKeyPress(0xC1);
  keypad.ForceKeyPress(16 | key_pressed);
  keypad.ForceKeyPress(1);
  for (int i = 0; i < 12; ++i) keypad.get_key();
  EXPECT_EQ(ran, "");
}

TEST_F(Keypad, DigitThatEndsAWaitIsReadAgain) {
  type("7");
  as_cold_function([&] { EXPECT_FALSE(keypad.get_knext()); });
  EXPECT_EQ(delivered(), "7");
}

TEST_F(Keypad, StopEndsEveryWait) {
  on_idle = request_stop;
  as_cold_function([&] {
    keypad.get_kmen();
    keypad.get_key12();
    EXPECT_TRUE(keypad.get_knext());
    keypad.LcdShowAlternatingText(lcd, "A", "B", "C", "D", 15, key_class::escape);
    EXPECT_EQ(keypad.KeyWas(key_class::navigation), key_class::leave_request);
  });
}

TEST_F(Keypad, TextAlternatesUntilAKeyOfTheMask) {
  lcd.put1("OLD");
  std::vector<std::string> seen;
  on_idle = [&] {
    const auto text = lcd.line(1).substr(0, 3) + lcd.line(2).substr(0, 3);
    if (!seen.empty() && seen.back() == text) return;
    seen.push_back(text);
    lcd.alternation_timer.clear();
    if (seen.size() == 2) type("we");
  };
  as_cold_function(
      [&] { keypad.LcdShowAlternatingText(lcd, "", "YES", "ASK", "NO", 6000, key_class::end); });
  seen.resize(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"   YES", "ASKNO ", "   YES"}));
  EXPECT_EQ(keypad.key, key_code::enter);
}

TEST_F(Keypad, SecondThreadSkipsItsPollAndReadsNoKey) {
  int idle_runs = 0;
  std::uint8_t second_key = 0;
  on_idle = [&] {
    ++idle_runs;
    std::async(std::launch::async, [&] {
      keypad.get_key();
      second_key = keypad.key;
    }).get();
  };
  type("5");
  as_cold_function([&] { keypad.get_key(); });
  EXPECT_EQ(idle_runs, 1);
  EXPECT_EQ(second_key, key_code::none);
}

TEST_F(Keypad, ColdStateEndsWhenTheFunctionThrows) {
  EXPECT_THROW(as_cold_function([] { throw std::runtime_error("failed"); }), std::runtime_error);
  EXPECT_FALSE(keypad.in_cold_key);
}

}  // namespace
}  // namespace pv5controller

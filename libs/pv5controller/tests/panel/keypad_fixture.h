#pragma once

#include <gtest/gtest.h>
#include <pv5controller/clock.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/panel/lcd.h>

#include <array>
#include <functional>
#include <sstream>
#include <string>

namespace pv5controller {

/// A keypad with the front panel's kinds and codes, whose handlers leave a letter in `ran`.
class KeypadFixture : public testing::Test {
 protected:
  KeypadFixture() {
    constexpr std::string_view codes{
        "\x1B"
        "1470258\r369\0\x1F\x1E\0",
        key_count};
    std::array<keytbl_s, key_count> table;
    for (std::size_t i = 0; i < key_count; ++i) {
      table[i] = {key_kind::immediate, [] { ran += 'i'; }, static_cast<std::uint8_t>(codes[i])};
    }
    for (const auto number : {std::uint8_t{9}, key_number::menu, key_number::update}) {
      table[number] = {key_kind::cold, cold_handler, table[number].code};
    }
    keypad.InitKeypad(table);
    keypad.set_startup(false);
    keypad.set_NoKeyUpdates([] {
      if (on_idle) on_idle();
    });
    lcd.init();
  }

  ~KeypadFixture() override {
    ran.clear();
    on_idle = nullptr;
    clear_stop();
  }

  void type(std::string_view characters) {
    for (const char character : characters) keypad.type(character);
  }

  void as_cold_function(std::function<void()> body) {
    screen = std::move(body);
    keypad.RunColdKey([] { screen(); });
  }

  static void cold_handler() { ran += 'c'; }

  static inline std::string ran;
  static inline std::function<void()> on_idle;
  static inline std::function<void()> screen;
  std::ostringstream console;
  lcdDisplay lcd{console};
  KeybdInterface keypad;
};

}  // namespace pv5controller

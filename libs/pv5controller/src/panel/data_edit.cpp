#include <pv5controller/panel/data_edit.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/panel/lcd.h>
#include <support/scope_guard.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "util/packed_number.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr auto blink_period = 250ms;
constexpr std::uint8_t no_storing_key = 0;
constexpr std::uint8_t max_binary_digits = 4;

/// The working copy of a record while its digits are typed, shown from the LCD's cursor.
class Entry {
 public:
  Entry(std::span<const std::uint8_t> record, ILCDDisplay& display)
      : shape_(record),
        record_(record.begin(), record.end()),
        display_(display),
        start_(display.get_lcd_show_cursor()) {
    draw();
  }

  [[nodiscard]] std::uint8_t position_after() const {
    return static_cast<std::uint8_t>(start_ + shape_.digits + (shape_.integer_digits ? 1 : 0));
  }

  void clear() {
    std::ranges::fill(digits(), empty_digit_pair);
    draw();
  }

  void type(std::uint8_t digit) {
    if (!std::exchange(typing_, true)) std::ranges::fill(digits(), empty_digit_pair);
    const auto bytes = digits();
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) {
      digit = high_nibble(std::exchange(*byte, pack_nibbles(*byte, digit)));
    }
    draw();
  }

  void store(std::span<std::uint8_t> record) {
    const auto bytes = digits();
    if (shape_.odd() && !bytes.empty()) bytes[0] = pack_nibbles(empty_digit, bytes[0]);
    std::ranges::copy(record_, record.begin());
  }

 private:
  std::span<std::uint8_t> digits() { return shape_.bytes_in(std::span(record_)); }

  void draw() {
    display_.set_lcd_show_cursor(start_);
    display_.DataUd(record_, lcd_mode::edit);
  }

  NumberShape shape_;
  std::vector<std::uint8_t> record_;
  ILCDDisplay& display_;
  std::uint8_t start_;
  bool typing_ = false;
};

}  // namespace

void DataEditInterface::SetEditAsterisk(std::uint8_t position) { edit_asterisk_ = position + 1; }

void DataEditInterface::ClearEditAsterisk(ILCDDisplay& display) {
  if (const std::uint8_t asterisk = edit_asterisk_.exchange(0)) {
    display.set_lcd_show_buf_idx(asterisk - 1, ' ');
  }
  blink_timer_.clear();
}

void DataEditInterface::UpdateEditAsterisk(ILCDDisplay& display) {
  const std::uint8_t asterisk = edit_asterisk_;
  if (asterisk == 0) return blink_timer_.clear();
  if (blink_timer_.isExpired()) {
    blink_timer_.set(blink_period);
    asterisk_shown_ = !asterisk_shown_;
  }
  display.set_lcd_show_buf_idx(asterisk - 1, asterisk_shown_ ? '*' : ' ');
}

bool DataEditInterface::DataEdit(IKeybdInterface& keypad, ILCDDisplay& display,
                                 std::uint8_t asterisk) {
  return DataEditWithKeyBreak(keypad, display, asterisk, 0, nullptr);
}

bool DataEditInterface::DataEditWithKeyBreak(IKeybdInterface& keypad, ILCDDisplay& display,
                                             std::uint8_t asterisk, std::uint8_t mask,
                                             const ExitTest& exit_test) {
  return DataEditWithKeyBreakAndExitCold(keypad, display, asterisk, mask, exit_test,
                                         no_storing_key);
}

bool DataEditInterface::DataEditWithKeyBreakAndExitCold(IKeybdInterface& keypad,
                                                        ILCDDisplay& display, std::uint8_t asterisk,
                                                        std::uint8_t mask,
                                                        const ExitTest& exit_test,
                                                        std::uint8_t storing_key) {
  Entry entry(edit_data, display);
  if (asterisk == asterisk_after_value) asterisk = entry.position_after() + 1;
  edit_asterisk_ = asterisk;
  SCOPE_EXIT {
    if (edit_asterisk_ != 0) display.set_lcd_show_cursor(edit_asterisk_);
    ClearEditAsterisk(display);
  };

  for (bool after_escape = false;;) {
    keypad.poll_key();
    const std::uint8_t key = keypad.key;
    if (keypad.cold_break) {
      if (storing_key == no_storing_key || !keypad.left_by_operator(storing_key - 1)) return false;
      break;
    }
    if (key == key_code::enter) break;
    if (key == key_code::escape) {
      if (after_escape) return false;
      entry.clear();
    }
    if (key != key_code::none) after_escape = key == key_code::escape;
    if (keypad.KeyWas(mask)) {
      ClearEditAsterisk(display);
      if (exit_test && exit_test()) return false;
    }
    if (is_digit(key)) {
      if (edit_asterisk_ != asterisk) ClearEditAsterisk(display);
      edit_asterisk_ = asterisk;
      entry.type(low_nibble(key));
    }
  }
  entry.store(edit_data);
  return true;
}

bool DataEditInterface::uiDataEdit(IKeybdInterface& keypad, ILCDDisplay& display,
                                   std::uint16_t& value, std::uint8_t digits) {
  digits = std::min(digits, max_binary_digits);
  std::array<std::uint8_t, 4> record{record_type::integer, digits};
  // A record of one or two digits has only one digit byte, which must be the low one.
  std::uint8_t no_hundreds = 0;
  std::uint8_t& high = digits > 2 ? record[2] : no_hundreds;
  std::uint8_t& low = digits > 2 ? record[3] : record[2];
  IntToBCD4Digit(value, high, low);
  no_hundreds = 0;

  edit_data = record;
  SCOPE_EXIT { edit_data = {}; };
  const bool stored = DataEditWithKeyBreak(keypad, display, asterisk_after_value, key_class::escape,
                                           [] { return std::uint8_t{1}; });
  if (stored) value = Data_2ToInt({record_type::integer, digits, {high, low}});
  return stored;
}

}  // namespace pv5controller

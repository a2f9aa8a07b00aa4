#include <pv5controller/clock.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/panel/lcd.h>
#include <support/scope_guard.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>

namespace pv5controller {
namespace {

/// The console character of each key, by key number. ESC stands for the first one too.
constexpr std::string_view console_keys = "q1470258e369mwsu";
constexpr char console_lock_character = 'l';
constexpr std::size_t console_read_size = 32;
constexpr std::uint8_t matrix_rows = 4;

std::uint8_t number_of(KeyPress press) { return press.byte & ~key_pressed & 0xFF; }

}  // namespace

void KeybdInterface::InitKeypad(std::span<const keytbl_s, key_count> table) {
  const std::lock_guard lock(poll_mutex_);
  key_table_.assign(table.begin(), table.end());
}

void KeybdInterface::set_NoKeyUpdates(KeyFunction function) {
  if (function) idle_function_ = function;
}

bool KeybdInterface::take_dropped_key(std::uint8_t number) {
  return number < key_count && dropped_[number].exchange(false);
}

std::uint8_t KeybdInterface::readKeyInput(char* buffer, std::size_t size) {
  const auto count =
      TEMP_FAILURE_RETRY(read(STDIN_FILENO, buffer, std::min<std::size_t>(size, UINT8_MAX)));
  return count > 0 ? static_cast<std::uint8_t>(count) : 0;
}

bool KeybdInterface::KeyRead(ILCDDisplay& display) {
  std::array<char, console_read_size> buffer{};
  const std::string_view typed(buffer.data(), readKeyInput(buffer.data(), buffer.size()));
  for (const char character : typed) {
    if (character == console_lock_character) {
      display.set_console_lock(!display.get_console_lock());
    } else {
      type(character);
    }
  }
  return !typed.empty();
}

void KeybdInterface::type(char character) {
  const auto number =
      character == key_code::escape ? key_number::escape : console_keys.find(character);
  if (number < key_count) buffer_.push({static_cast<std::uint8_t>(number | key_pressed)});
}

void KeybdInterface::ForceKeyPress(std::uint8_t byte) { buffer_.push({byte, true}); }

void KeybdInterface::get_key() { poll_once(); }

bool KeybdInterface::poll_once() {
  const std::unique_lock lock(poll_mutex_, std::try_to_lock);
  if (!lock) {
    // The key that is there belongs to an earlier poll, and taking it again would repeat a press.
    key = key_code::none;
    return false;
  }

  cold_func = nullptr;
  operator_break_ = false;
  cold_break = stop_requested();
  if (cold_break) {
    key = key_code::none;
    return false;
  }

  const auto press = buffer_.peek();
  if (!press) key = key_code::none;
  const bool taken = press && handle(*press);
  if (!press || in_cold_key) {
    if (const KeyFunction idle = idle_function_) idle();
  }
  return taken;
}

bool KeybdInterface::handle(KeyPress press) {
  const std::uint8_t number = number_of(press);
  if (number >= key_table_.size()) {
    buffer_.pop();
    return true;
  }
  key_index_ = number;
  last_key_number_ = number + 1;
  const keytbl_s entry = key_table_[number];
  const bool fresh = (press.byte & key_pressed) != 0;
  if (fresh && asks_to_leave(entry)) {
    // The press stays for the loop. The key before it must not be read a second time meanwhile.
    key = key_code::none;
    cold_break = true;
    operator_break_ = !press.forced;
    return false;
  }
  buffer_.pop();
  if (fresh && entry.kind == key_kind::immediate) handle_immediate_key(entry);
  if (fresh && entry.kind == key_kind::cold) handle_cold_key(entry);
  return true;
}

bool KeybdInterface::asks_to_leave(const keytbl_s& entry) const {
  return entry.kind == key_kind::cold && entry.code == key_code::off && in_cold_key &&
         !coldkeys_disabled_;
}

void KeybdInterface::handle_immediate_key(const keytbl_s& entry) {
  if (startup_mode_ || (in_cold_key && entry.code != key_code::off)) {
    key = entry.code;
  } else if (entry.handler) {
    entry.handler();
  }
}

void KeybdInterface::handle_cold_key(const keytbl_s& entry) {
  if (coldkeys_disabled_) {
    key = key_code::none;
    dropped_[key_index_] = true;
  } else if (in_cold_key) {
    key = entry.code;
  } else {
    cold_func = entry.handler;
  }
}

void KeybdInterface::ch_val() {
  const std::lock_guard lock(poll_mutex_);
  if (key_index_ < key_table_.size()) key = key_table_[key_index_].code;
}

std::uint8_t KeybdInterface::KeyWas(std::uint8_t mask) const {
  switch (key) {
    case key_code::escape:
      return key_class::escape & mask;
    case key_code::enter:
      return key_class::enter & mask;
    case key_code::down:
      return key_class::down & mask;
    case key_code::up:
      return key_class::up & mask;
    default:
      return cold_break ? key_class::leave_request & mask : 0;
  }
}

std::uint8_t KeybdInterface::NewKeyPressed() const {
  const std::uint8_t last = last_key_number_;
  return last != remembered_number_ ? last : 0;
}

bool KeybdInterface::TryColdKeyFunc(KeyFunction function) {
  if (InColdKey()) return false;
  cold_func = function;
  return true;
}

bool KeybdInterface::InColdKey() {
  if (!in_cold_key) return false;
  ch_val();
  return true;
}

bool KeybdInterface::RunColdFunc(KeyFunction function) {
  if (in_cold_key) cold_break = true;
  cold_func = function;
  return true;
}

void KeybdInterface::RunColdKey(KeyFunction function) {
  if (!function) return;
  in_cold_key = true;
  SCOPE_EXIT {
    in_cold_key = false;
    edit_selection = false;
  };
  function();
}

bool KeybdInterface::ColdKeyInBuffer(std::uint8_t number) const {
  const auto press = buffer_.peek();
  return KeyWas(key_class::leave_request) && press && number_of(*press) == number;
}

bool KeybdInterface::left_by_operator(std::uint8_t number) const {
  return operator_break_ && ColdKeyInBuffer(number);
}

std::uint8_t KeybdInterface::GetKeyNumber(std::uint8_t row, std::uint8_t column_bits) {
  const auto column = std::bit_width(column_bits | 1U) - 1;
  return static_cast<std::uint8_t>(row + matrix_rows * column);
}

}  // namespace pv5controller

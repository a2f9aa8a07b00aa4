#include "panel/record_text.h"

#include <pv5controller/panel/lcd.h>

#include <array>

#include "util/packed_number.h"

namespace pv5controller {
namespace {

/// The bits of byte 2 of a time record.
namespace time_flag {
constexpr std::uint8_t hours = 0x01;
constexpr std::uint8_t third_pair = 0x04;
constexpr std::uint8_t fraction = 0x08;
constexpr std::uint8_t hundredths = 0x10;
constexpr std::uint8_t thousandths = 0x20;
}  // namespace time_flag

char digit_character(std::uint8_t digit, std::uint8_t mode) {
  if (digit <= 9) return static_cast<char>('0' + digit);
  return digit == empty_digit && mode == lcd_mode::edit ? static_cast<char>(lcd_empty_digit) : ' ';
}

std::string field_text(const data1_s& field, std::uint8_t mode) {
  return number_text(std::array{field.type, field.count, field.digits}, mode);
}

}  // namespace

std::string number_text(std::span<const std::uint8_t> record, std::uint8_t mode) {
  NumberShape shape(record);
  if (shape.integer_digits == 0U && shape.odd()) {
    // The point falls inside the first byte, which is then shown whole.
    shape.integer_digits = 1;
    ++shape.digits;
  }
  std::string text;
  for (const std::uint8_t digit : shape.digits_in(record)) text += digit_character(digit, mode);
  // A point that no digit follows is not shown.
  if (shape.integer_digits && *shape.integer_digits < text.size()) {
    text.insert(*shape.integer_digits, 1, '.');
  }
  return text;
}

std::string time_text(std::span<const std::uint8_t, 8> record, std::uint8_t mode) {
  const auto has = [&](std::uint8_t flag) { return (record[2] & flag) != 0; };
  const bool hours = has(time_flag::hours);
  const bool fraction = has(time_flag::fraction);
  const bool third_pair = has(time_flag::third_pair);
  const std::size_t count = hours || fraction ? 2U + third_pair + (hours && fraction) : 2U;
  const std::array<const char*, 4> separators = {"", ":", hours ? ":" : ".", "."};

  std::string text;
  const auto pairs = record.subspan(hours ? 3 : 4, count);
  for (std::size_t i = 0; i < count; ++i) {
    text += separators[i];
    text += digit_character(high_nibble(pairs[i]), mode);
    text += digit_character(low_nibble(pairs[i]), mode);
  }
  if (fraction && !has(time_flag::hundredths)) text.back() = ' ';
  if (has(time_flag::thousandths) && record[1] % 2 == 0) {
    text += digit_character(high_nibble(record[7]), mode);
  }
  return text;
}

std::string date_text(const date_s& date, std::uint8_t mode) {
  const char* separator = mode == lcd_mode::edit ? " /" : "/";
  return field_text(date.month, mode) + separator + field_text(date.day, mode) + separator +
         field_text(date.year, mode);
}

}  // namespace pv5controller

#include <pv5controller/price/price.h>

#include <algorithm>

#include "util/packed_number.h"

namespace pv5controller {
namespace {

constexpr unsigned largest_value = 9999;
constexpr std::size_t digit_places = 4;

unsigned digit_or_zero(unsigned nibble) { return nibble <= 9 ? nibble : 0; }
unsigned high_digit(std::uint8_t byte) { return digit_or_zero(high_nibble(byte)); }
unsigned low_digit(std::uint8_t byte) { return digit_or_zero(low_nibble(byte)); }
unsigned digit_pair(std::uint8_t byte) { return high_digit(byte) * 10 + low_digit(byte); }

std::uint8_t pack_pair(unsigned value) { return pack_nibbles(value / 10 % 10, value % 10); }

std::uint8_t encode_tenths(unsigned digit, TenthsByte encoding) {
  if (encoding == TenthsByte::character) return static_cast<std::uint8_t>('0' + digit);
  return static_cast<std::uint8_t>(encoding == TenthsByte::high_nibble ? digit << 4 : digit);
}

unsigned add_or_subtract(unsigned value, unsigned change, bool subtract) {
  return subtract ? value - std::min(value, change) : std::min(value + change, largest_value);
}

}  // namespace

Price::Price(const data3_s& record) {
  const auto [d0, d1, d2] = record.digits;
  if (d0 == empty_digit_pair && d1 == empty_digit_pair) return;
  layout_ = record.layout;
  value_ = has_tenths_byte(layout_)
               ? low_digit(d0) * 1000 + digit_pair(d1) * 10 + tenths_digit(d2).value_or(0)
               : digit_pair(d0) * 100 + digit_pair(d1);
}

std::string Price::text() const {
  if (blank()) return std::string(blank_price_text);
  auto text = std::to_string(*value_);
  text.insert(0, digit_places - text.size(), '0');
  text.insert(layout_ == price_layout::from_ten ? 2 : 1, 1, '.');
  return text;
}

Price Price::with_offsets(const POSoffs_s& offsets) const {
  if (blank()) return *this;
  const unsigned share = (*value_ * (offsets.percent & 0xFFU) + 50) / 100;
  const unsigned amount = offsets.offset * (layout_ == price_layout::from_ten ? 1U : 10U);
  Price result = *this;
  result.value_ = add_or_subtract(add_or_subtract(*value_, share, offsets.percent_negative != 0),
                                  amount, offsets.offset_negative != 0);
  return result;
}

PriceDigits Price::digits(TenthsByte tenths) const {
  if (blank()) return blank_price_digits;
  const unsigned value = *value_;
  if (!has_tenths_byte(layout_)) return {pack_pair(value / 100), pack_pair(value), 0};
  return {pack_pair(value / 1000), pack_pair(value / 10), encode_tenths(value % 10, tenths)};
}

bool is_blank_price_text(std::string_view text) {
  std::string places(text);
  std::erase(places, '.');
  return places.starts_with("???");
}

std::optional<unsigned> tenths_digit(std::uint8_t byte) {
  if (byte <= 9) return byte;
  if (is_digit(byte)) return byte - '0';
  if (byte != ' ' && (byte & 0x0F) == 0 && byte <= 0x90) return byte >> 4;
  return std::nullopt;
}

data3_s to_pos_form(data3_s record) {
  if (record.digits[0] < 0x10) record.digits[0] |= 0xF0;
  if (record.digits[2] < 0x10) record.digits[2] |= '0';
  return record;
}

data3_s with_leading_zeros(data3_s record) {
  auto bytes = to_bytes(record);
  const NumberShape shape(bytes);
  const auto digits = shape.bytes_in(std::span<std::uint8_t>(bytes));
  if (std::ranges::count(digits, empty_digit_pair) == std::ssize(digits)) return record;
  for (std::uint8_t& pair : digits) pair = pack_pair(digit_pair(pair));
  if (shape.odd()) digits[0] = pack_nibbles(empty_digit, digits[0]);
  return to_price_record(bytes);
}

}  // namespace pv5controller

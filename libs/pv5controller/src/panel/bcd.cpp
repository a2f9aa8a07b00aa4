#include <pv5controller/panel/data_edit.h>
#include <pv5controller/price/offsets.h>
#include <pv5controller/price/price.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "util/packed_number.h"

namespace pv5controller {
namespace {

constexpr int four_digit_limit = 10000;

std::string digit_characters(std::span<const std::uint8_t> record, const NumberShape& shape) {
  std::string text;
  for (const std::uint8_t digit : shape.digits_in(record)) {
    text += static_cast<char>(DataEditInterface::LowNibbleBCDToASCII(digit));
  }
  return text;
}

std::size_t copy_what_fits(std::string_view text, std::span<std::uint8_t> out) {
  text = text.substr(0, out.size());
  std::ranges::copy(text, out.begin());
  return text.size();
}

/// The four digits of a price, in the places of the layout d.dd and the high nibble after them.
PriceDigits in_tenths_places(std::uint8_t layout, const PriceDigits& digits) {
  if (has_tenths_byte(layout)) {
    return {low_nibble(digits[0]), digits[1], pack_nibbles(tenths_digit(digits[2]).value_or(0), 0)};
  }
  return {high_nibble(digits[0]), pack_nibbles(digits[0], high_nibble(digits[1])),
          pack_nibbles(digits[1], 0)};
}

}  // namespace

std::uint8_t DataEditInterface::SetZero(std::uint8_t bcd) {
  const auto zero_if_empty = [](unsigned digit) { return digit == empty_digit ? 0 : digit; };
  return pack_nibbles(zero_if_empty(high_nibble(bcd)), zero_if_empty(low_nibble(bcd)));
}

std::uint8_t DataEditInterface::LowNibbleBCDToASCII(std::uint8_t bcd) {
  return low_nibble(bcd) == empty_digit ? ' ' : '0' + low_nibble(bcd);
}

std::uint8_t DataEditInterface::HighNibbleBCDToASCII(std::uint8_t bcd) {
  return LowNibbleBCDToASCII(high_nibble(bcd));
}

std::uint8_t DataEditInterface::ASCIIToBCD(std::uint8_t character) {
  return is_digit(character) ? low_nibble(character) : empty_digit;
}

std::uint8_t DataEditInterface::ByteFromBCD(std::uint8_t bcd) {
  return static_cast<std::uint8_t>(BCD4DigitToInt(0, SetZero(bcd)));
}

std::uint8_t DataEditInterface::BCDFromByte(std::uint8_t value) {
  return pack_nibbles(value / 10, value % 10);
}

std::uint16_t DataEditInterface::Data_2ToInt(const data2_s& record) {
  return BCD4DigitToInt(SetZero(record.digits[0]), SetZero(record.digits[1]));
}

std::uint16_t DataEditInterface::BCD4DigitToInt(std::uint8_t high, std::uint8_t low) {
  return high_nibble(high) * 1000 + low_nibble(high) * 100 + high_nibble(low) * 10 +
         low_nibble(low);
}

void DataEditInterface::IntToBCD4Digit(std::uint16_t value, std::uint8_t& high, std::uint8_t& low) {
  const int limited = std::min<int>(value, four_digit_limit - 1);
  high = BCDFromByte(limited / 100);
  low = BCDFromByte(limited % 100);
}

void DataEditInterface::MultBcdByPct(std::uint8_t high, std::uint8_t low, std::uint8_t percent_bcd,
                                     std::uint8_t& result_high, std::uint8_t& result_low) {
  const float share =
      static_cast<float>(ByteFromBCD(percent_bcd)) * BCD4DigitToInt(high, low) / 100;
  IntToBCD4Digit(std::lround(share) % four_digit_limit, result_high, result_low);
}

void DataEditInterface::SubBCD4Digit(std::uint8_t high1, std::uint8_t low1, std::uint8_t high2,
                                     std::uint8_t low2, std::uint8_t& high, std::uint8_t& low) {
  IntToBCD4Digit(std::max(BCD4DigitToInt(high1, low1) - BCD4DigitToInt(high2, low2), 0), high, low);
}

void DataEditInterface::AddBCD4Digit(std::uint8_t high1, std::uint8_t low1, std::uint8_t high2,
                                     std::uint8_t low2, std::uint8_t& high, std::uint8_t& low) {
  IntToBCD4Digit(BCD4DigitToInt(high1, low1) + BCD4DigitToInt(high2, low2), high, low);
}

std::size_t DataEditInterface::CopyDataTypeToAsciiBuffer(std::span<std::uint8_t> out,
                                                         std::span<const std::uint8_t> record,
                                                         bool keep_leading_blanks) {
  if (record.size() < NumberShape::header_size) return 0;
  NumberShape shape;
  shape.digits = record[1];
  std::string text = digit_characters(record, shape);
  if (!keep_leading_blanks) text.erase(0, text.find_first_not_of(' '));
  return copy_what_fits(text, out);
}

std::size_t DataEditInterface::WritePriceToBuf(std::span<std::uint8_t> out,
                                               std::span<const std::uint8_t> record) {
  const NumberShape shape(record);
  std::string text = digit_characters(record, shape);
  if (shape.integer_digits) {
    const bool empty = text.find_first_not_of(' ') == std::string::npos;
    text.insert(std::min(*shape.integer_digits, text.size()), 1, empty ? ' ' : '.');
  }
  return copy_what_fits(text, out);
}

void DataEditInterface::GPaddOffset(std::span<const data3_s> source, std::span<data3_s> target,
                                    const PosConfig_s& config, std::span<const POSoffs_s> offsets,
                                    std::size_t product, std::size_t line) {
  if (product >= std::min(source.size(), offsets.size())) return;
  if (line >= std::min(target.size(), price_line_count)) return;

  data3_s record = source[product];
  const Price price(record);
  if (price.blank()) {
    target[line].digits = blank_price_digits;
    return;
  }
  const POSoffs_s& offset = offsets[product];
  if (takes_offsets(config, line) && (offset.offset != 0 || offset.percent != 0)) {
    record.digits = price.with_offsets(offset).digits();
  }
  target[line].digits = in_tenths_places(record.layout, record.digits);
}

}  // namespace pv5controller

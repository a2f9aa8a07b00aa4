#pragma once

#include <pv5controller/records.h>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv5controller {

/// The digits of a line that shows nothing, and the text that stands for them in the product table.
constexpr PriceDigits blank_price_digits{0xFF, 0xFF, ' '};
constexpr std::string_view blank_price_text = "?.??0";

/// The three ways in which byte 4 of a price record can hold the tenths digit.
enum class TenthsByte {
  character,    ///< 0x39, from the POS and the keypad.
  plain,        ///< 0x09, from the product table.
  high_nibble,  ///< 0x90. The digits 2 and 3 then look like the characters ' ' and '0'.
};

/// The price of one line: four digits, as d.ddd or from 10 on as dd.dd, or blank.
class Price {
 public:
  /// A blank price.
  Price() = default;

  /// Reads a record by its own layout byte. It is blank when bytes 2 and 3 are both 0xFF; in any
  /// other record a blank digit counts as 0. A layout without a name reads as d.ddd.
  explicit Price(const data3_s& record);

  [[nodiscard]] bool blank() const { return !value_; }

  /// "3.459", "12.34" or `blank_price_text`.
  [[nodiscard]] std::string text() const;

  /// Applies the percentage and then the amount, each stopping at 0 and at four nines. A blank
  /// price stays blank.
  [[nodiscard]] Price with_offsets(const POSoffs_s& offsets) const;

  /// The digits for a record of the layout that this price was read from.
  [[nodiscard]] PriceDigits digits(TenthsByte tenths = TenthsByte::plain) const;

  bool operator==(const Price&) const = default;

 private:
  std::optional<unsigned> value_;
  std::uint8_t layout_ = price_layout::with_tenths;
};

/// True for a text whose first three digit places are '?'. It stands for `blank_price_digits` in
/// every tenths format.
[[nodiscard]] bool is_blank_price_text(std::string_view text);

/// True when the layout has an odd number of digits, so that the first nibble of the record is
/// unused and byte 4 holds the tenths digit.
[[nodiscard]] constexpr bool has_tenths_byte(std::uint8_t layout) {
  return ((layout >> 4) + (layout & 0x0F)) % 2 != 0;
}

/// The digit in byte 4 of a record, in any of its encodings; none for a space or a blank digit.
[[nodiscard]] std::optional<unsigned> tenths_digit(std::uint8_t byte);

/// The record as the POS link keeps it: an unused first nibble is blank and a plain tenths digit
/// becomes its character.
[[nodiscard]] data3_s to_pos_form(data3_s record);

/// The record with 0 for each blank digit, as those before a price that was typed with fewer digits
/// than it has. A record that is all blank stays so, and so does an unused first nibble.
[[nodiscard]] data3_s with_leading_zeros(data3_s record);

}  // namespace pv5controller

// Conversions between the offset texts of the product table and `POSoffs_s`.
#pragma once

#include <pv5controller/records.h>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv5controller {

/// An amount such as "0.53" in hundredths, rounded to the nearest. A negative amount is 0. None
/// when the text does not begin with a finite number or the result needs more than 16 bits.
[[nodiscard]] std::optional<std::uint16_t> try_offset_hundredths(std::string_view text);

/// As `try_offset_hundredths`, but what is no number counts as 0 and too much as 65535.
[[nodiscard]] std::uint16_t offset_hundredths(std::string_view text);

/// A percentage with its fraction cut off, within the same limits as `offset_hundredths`.
[[nodiscard]] std::uint16_t offset_percent(std::string_view text);

/// An amount with two decimals: 5 is "0.05".
[[nodiscard]] std::string offset_text(std::uint16_t hundredths);

[[nodiscard]] constexpr std::uint8_t offset_sign(bool negative) {
  return negative ? offset_subtracted : 0;
}

/// The offsets of a `nusa::Product`.
template <typename Product>
[[nodiscard]] POSoffs_s offsets_of(const Product& product) {
  return {.offset = offset_hundredths(product.offset()),
          .offset_negative = offset_sign(product.neg_offset()),
          .percent = offset_percent(product.pct_offset()),
          .percent_negative = offset_sign(product.neg_pct_offset())};
}

/// True when the line is shown with its offsets, which only a line fed by a POS is.
[[nodiscard]] inline bool takes_offsets(const PosConfig_s& config, std::size_t line) {
  return config.posType != pos_type::manual && config.lineEnabled.at(line) != 0;
}

}  // namespace pv5controller

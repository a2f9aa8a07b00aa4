#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace r3700 {

/// Four characters for each of twelve price lines.
using PriceArray = std::array<std::uint8_t, 48>;

/// The first four digits of each 3-byte BCD record as characters, for up to twelve records.
/// An empty digit becomes a space, a blank record four 0xFF bytes and a missing record zeros.
[[nodiscard]] PriceArray convert_bcd_to_price_array(std::span<const std::uint8_t> records);

}  // namespace r3700

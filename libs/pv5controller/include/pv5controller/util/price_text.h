#pragma once

#include <pv5controller/util/tenths_format.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pv5controller {

/// Bytes 2 to 4 of the price record for a text; none when it holds an unusable character.
///
/// The formats "none" and "adjustable" take the first four digits, a missing one being blank. The
/// others align the point to two integer digits, ignore a minus sign and keep five digits, the last
/// as a plain value. Excess digits are cut.
[[nodiscard]] std::optional<std::array<std::uint8_t, 3>> price_string_to_bytes(
    const std::string& price, TenthsFormat format);

/// The text, or the one character `fill` when it is empty.
[[nodiscard]] std::string value_or_default(const std::string& text, char fill);

}  // namespace pv5controller

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pv5controller {

/// Sleeps on the library's clock, and so no longer than until the program stops.
void pv5_sleep(double seconds);

[[nodiscard]] bool is_utf8(std::string_view text);

/// The length of the UTF-8 character that opens the text, or 0 when none does.
[[nodiscard]] std::size_t character_size(std::string_view text);

/// The text as valid UTF-8. In damaged UTF-8 every byte above 0x7F becomes U+FFFD; a text that
/// cannot be UTF-8 at all is converted from the first code page that fits.
[[nodiscard]] std::string to_utf8_with_fallback(const std::string& text);

[[nodiscard]] constexpr bool ValidInt(std::uint16_t value, std::uint16_t low, std::uint16_t high) {
  return low <= value && value <= high;
}

[[nodiscard]] constexpr bool Valid(std::uint8_t value, std::uint8_t low, std::uint8_t high) {
  return ValidInt(value, low, high);
}

/// True for a packed number record of a known type whose one to eight digit bytes lie within the
/// span and are plausible. The test is on whole bytes, so 0x3A passes.
[[nodiscard]] bool ValidDat(std::span<const std::uint8_t> record);

/// The upper-case hexadecimal digit of the low four bits.
[[nodiscard]] constexpr char Hex2Char(std::uint8_t byte) { return "0123456789ABCDEF"[byte & 0x0F]; }

}  // namespace pv5controller

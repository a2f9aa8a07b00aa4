#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pv5controller {

using RadioAddress = std::array<std::uint8_t, 6>;

/// One line of a PV3 radio's table of clients.
struct RadioTableEntry {
  RadioAddress address{};
  std::uint16_t signal = 0xFFFF;

  /// False for an entry that no client occupies.
  [[nodiscard]] bool is_present() const;
};

using RadioTable = std::array<RadioTableEntry, 4>;

/// The table in the answer to "ATD", or nothing when the answer is no table.
[[nodiscard]] std::optional<RadioTable> parse_radio_table(std::string_view answer);

/// The address in the first twelve hexadecimal digits, of either case; nothing for a shorter text.
[[nodiscard]] std::optional<RadioAddress> parse_radio_address(std::string_view text);

/// The value of a digit or an upper-case letter. Other characters give meaningless values.
[[nodiscard]] std::uint8_t Char2Hex(char character);
/// The value of the two hexadecimal characters at `position`, which must exist.
[[nodiscard]] std::uint8_t input_2chars_to_byte(std::string_view text, std::size_t position);
/// The value of the four hexadecimal characters at `position`, which must exist.
[[nodiscard]] std::uint16_t input_4chars_to_word(std::string_view text, std::size_t position);
/// The word of these two bytes.
[[nodiscard]] std::uint16_t convert_8bit_MSB_LSB_to_16bit(std::uint8_t msb, std::uint8_t lsb);

}  // namespace pv5controller

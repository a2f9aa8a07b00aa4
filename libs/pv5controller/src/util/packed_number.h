// The packed number record: a type byte, a count or layout byte, then right-aligned decimal digits,
// two in a byte. Nothing here reaches beyond the record, whatever its byte 1 claims.
#pragma once

#include <pv5controller/records.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pv5controller {

constexpr std::uint8_t empty_digit = 0x0F;
constexpr std::uint8_t empty_digit_pair = 0xFF;

constexpr std::uint8_t high_nibble(std::uint8_t byte) { return byte >> 4; }
constexpr std::uint8_t low_nibble(std::uint8_t byte) { return byte & 0x0F; }
constexpr std::uint8_t pack_nibbles(unsigned high, unsigned low) {
  return static_cast<std::uint8_t>((high << 4) | (low & 0x0F));
}

constexpr bool is_digit(std::uint8_t character) { return character >= '0' && character <= '9'; }

/// What the first two bytes of a record say about its digits.
struct NumberShape {
  static constexpr std::size_t header_size = 2;

  NumberShape() = default;
  explicit NumberShape(std::span<const std::uint8_t> record) {
    if (record.size() < header_size) return;
    digits = record[1];
    if (record[0] != record_type::decimal) return;
    integer_digits = low_nibble(record[1]);
    digits = std::size_t{low_nibble(record[1])} + high_nibble(record[1]);
  }

  [[nodiscard]] std::size_t digit_bytes() const { return (digits + 1) / 2; }
  /// The first nibble is then no part of the number.
  [[nodiscard]] bool odd() const { return digits % 2 != 0; }

  /// The digit bytes that the record really has.
  template <typename Byte>
  [[nodiscard]] std::span<Byte> bytes_in(std::span<Byte> record) const {
    const auto rest = record.subspan(std::min(header_size, record.size()));
    return rest.first(std::min(digit_bytes(), rest.size()));
  }

  /// The digits that the record really has, the most significant first.
  [[nodiscard]] std::vector<std::uint8_t> digits_in(std::span<const std::uint8_t> record) const {
    std::vector<std::uint8_t> nibbles;
    for (const std::uint8_t byte : bytes_in(record)) {
      if (!nibbles.empty() || !odd()) nibbles.push_back(high_nibble(byte));
      nibbles.push_back(low_nibble(byte));
    }
    return nibbles;
  }

  std::size_t digits = 0;
  std::optional<std::size_t> integer_digits;  ///< None for a number without a point.
};

}  // namespace pv5controller

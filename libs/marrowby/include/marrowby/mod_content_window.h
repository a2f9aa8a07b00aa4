#pragma once

#include <marrowby/bytes.h>

#include <array>
#include <cstdint>
#include <string>

namespace marrowby {

/// Where a window lies on its module. The controller only carries the four values.
struct window_dimensions {
  std::array<std::uint16_t, 4> values{};
};

/// What one frame of a module shows, and for how long.
struct mod_content_window {
  /// Values of `content_type`.
  static constexpr std::uint8_t price_window = 0;
  static constexpr std::uint8_t message_window = 1;

  std::uint8_t marker = 0;  ///< 1 in a valid record
  window_dimensions dimensions;
  std::uint8_t font_style = 0;     ///< the number of the font style, less one
  std::uint16_t window_flags = 0;  ///< see WindowFlags
  std::uint8_t content_type = 0;
  std::uint8_t content_index = 0;  ///< the price line or the message
  std::uint8_t hold_seconds = 0;
  std::array<std::uint8_t, 19> extra{};

  /// Reads the record from the next 34 bytes.
  [[nodiscard]] static mod_content_window read(ByteReader& reader);

  /// The length on the wire.
  [[nodiscard]] constexpr std::uint8_t get_byte_count() const { return 34; }
  /// The record in wire order.
  [[nodiscard]] std::string serialize() const;
  /// False when a field holds a value that no configured module reports.
  [[nodiscard]] bool is_valid() const;
};

}  // namespace marrowby

#pragma once

#include <cstdint>

namespace marrowby {

/// How a window draws a price: the style of the tenths digit and the place of the decimal point.
struct WindowFlags {
  /// The bits that select the tenths style.
  static constexpr std::uint16_t tenths_mask = 0x00FF;
  /// The bits that no module accepts.
  static constexpr std::uint16_t reserved_mask = 0x0F00;
  /// The top four bits hold the character position of the decimal point.
  static constexpr int decimal_offset_shift = 12;

  std::uint16_t flags = 0;
};

}  // namespace marrowby

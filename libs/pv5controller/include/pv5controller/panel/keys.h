// The sixteen keys of the front panel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pv5controller {

constexpr std::size_t key_count = 16;

/// The place of a key in the 4 x 4 matrix: row + 4 * column.
namespace key_number {
constexpr std::uint8_t escape = 0;
constexpr std::uint8_t enter = 8;
constexpr std::uint8_t menu = 12;
constexpr std::uint8_t up = 13;
constexpr std::uint8_t down = 14;
constexpr std::uint8_t update = 15;
}  // namespace key_number

/// Added to a key number in the key buffer to mark a fresh press.
constexpr std::uint8_t key_pressed = 0x40;

/// What a key delivers to a screen. A digit key delivers its character.
namespace key_code {
constexpr std::uint8_t off = 0x00;
constexpr std::uint8_t enter = 0x0D;
constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t down = 0x1E;
constexpr std::uint8_t up = 0x1F;
constexpr std::uint8_t none = 0xFF;  ///< The last poll found no key.
}  // namespace key_code

/// The masks of `KeyWas`.
namespace key_class {
constexpr std::uint8_t escape = 0x01;
constexpr std::uint8_t enter = 0x02;
constexpr std::uint8_t down = 0x04;
constexpr std::uint8_t up = 0x08;
constexpr std::uint8_t leave_request = 0x80;

constexpr std::uint8_t arrow = up | down;
constexpr std::uint8_t leave = escape | leave_request;
constexpr std::uint8_t end = leave | enter;
constexpr std::uint8_t navigation = end | arrow;
}  // namespace key_class

namespace key_kind {
/// The handler runs inside the poll.
constexpr std::uint8_t immediate = 0xFF;
/// The handler is a longer function that the poll hands back to the front-panel loop.
constexpr std::uint8_t cold = 0x00;
}  // namespace key_kind

using KeyFunction = void (*)();

struct keytbl_s {
  std::uint8_t kind = key_kind::immediate;
  KeyFunction handler = nullptr;
  /// Delivered while a cold function runs. A cold key without a code asks that function to leave.
  std::uint8_t code = key_code::off;
};

}  // namespace pv5controller

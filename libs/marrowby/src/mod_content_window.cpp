#include <marrowby/mod_content_window.h>
#include <marrowby/window_flags.h>

namespace marrowby {
namespace {

constexpr std::uint8_t valid_marker = 1;
constexpr std::uint8_t max_font_style = 5;
constexpr int max_decimal_offset = 4;
constexpr std::uint8_t max_price_line = 12;
constexpr std::uint8_t max_message = 57;
constexpr std::uint8_t max_hold_seconds = 10;

bool valid_flags(std::uint16_t flags) {
  return (flags & WindowFlags::reserved_mask) == 0 &&
         (flags >> WindowFlags::decimal_offset_shift) <= max_decimal_offset;
}

bool valid_content(std::uint8_t type, std::uint8_t index) {
  if (type == mod_content_window::price_window) return index <= max_price_line;
  return type == mod_content_window::message_window && index <= max_message;
}

}  // namespace

mod_content_window mod_content_window::read(ByteReader& reader) {
  mod_content_window window;
  reader.unpack(window.marker, window.dimensions.values, window.font_style, window.window_flags,
                window.content_type, window.content_index, window.hold_seconds, window.extra);
  return window;
}

std::string mod_content_window::serialize() const {
  return pack(marker, dimensions.values, font_style, window_flags, content_type, content_index,
              hold_seconds, extra);
}

bool mod_content_window::is_valid() const {
  return marker == valid_marker && font_style <= max_font_style && valid_flags(window_flags) &&
         valid_content(content_type, content_index) && hold_seconds <= max_hold_seconds;
}

}  // namespace marrowby

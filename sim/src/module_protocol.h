#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

namespace module_command {
constexpr std::uint8_t unsupported = 0;
constexpr std::uint8_t set_configuration = 1;
constexpr std::uint8_t get_status = 2;
constexpr std::uint8_t blank = 15;
constexpr std::uint8_t test_pattern = 17;
constexpr std::uint8_t earlier_firmware_upload = 39;
constexpr std::uint8_t earlier_font_upload = 40;
constexpr std::uint8_t firmware_upload = 41;
constexpr std::uint8_t font_upload = 42;
constexpr std::uint8_t file_block = 43;
constexpr std::uint8_t passthrough = 48;
constexpr std::uint8_t start_addressing = 64;
constexpr std::uint8_t addressing_status = 68;
constexpr std::uint8_t display_mode = 96;
constexpr std::uint8_t advance_frame = 98;
constexpr std::uint8_t latch = 99;
constexpr std::uint8_t content = 112;
constexpr std::uint8_t font_style = 113;
constexpr std::uint8_t toggle_leds = 114;
constexpr std::uint8_t server_address = 115;
constexpr std::uint8_t signal_leds = 116;
constexpr std::uint8_t rename_radio = 117;
constexpr std::uint8_t show_prices = 224;
constexpr std::uint8_t get_configuration = 225;
constexpr std::uint8_t reset = 228;
constexpr std::uint8_t dimming = 229;
constexpr std::uint8_t wrapper = 230;
constexpr std::uint8_t wrapper_status = 231;
constexpr std::uint8_t store_prices = 254;
constexpr std::uint8_t frames = 255;
}  // namespace module_command

constexpr std::uint8_t normal_mode = 3;

/// A payload begins with the command, a second byte and the target.
constexpr std::size_t body_offset = 4;

}  // namespace sim

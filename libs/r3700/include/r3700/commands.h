#pragma once

#include <cstdint>

namespace r3700 {

/// The kind of a request. In a reply the same byte carries `tag_ack` or `tag_nack`.
enum class TagCommand : std::uint8_t { identify = 3, data = 4 };

/// Bits of a reply's tag.
constexpr std::uint8_t tag_ack = 0x01;
constexpr std::uint8_t tag_nack = 0x02;

/// The command that opens every payload.
enum class Layer2_Command : std::uint8_t {
  none = 0,  ///< how a module answers a command that it does not support
  set_config = 1,
  get_status = 2,
  blank_sign = 15,
  test_pattern = 17,
  bootload_legacy_firmware = 39,
  bootload_legacy_font = 40,
  bootload_firmware = 41,
  bootload_font = 42,
  file_block = 43,
  passthrough = 48,
  addressing_init = 64,
  addressing_status = 68,
  display_mode = 96,
  frame_advance = 98,
  latch = 99,
  product_id = 112,
  font_style = 113,
  toggle_status_leds = 114,
  server_address = 115,
  rssi_led = 116,
  radio_rename = 117,
  ostra_update = 224,
  get_config = 225,
  global_reset = 228,
  dimming = 229,
  wrapper = 230,
  wrapper_status = 231,
  ostra_update_legacy = 254,
  selftest = 255,
};

/// The second byte of a dimming payload.
enum class DimmingMode : std::uint8_t { manual = 0, automatic = 3, calibration = 254 };

}  // namespace r3700

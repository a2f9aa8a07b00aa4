#pragma once

#include <marrowby/mod_configuration.h>
#include <marrowby/mod_content_window.h>
#include <r3700/payload.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace r3700 {

/// The frames, or content windows, that a module keeps.
constexpr std::size_t frames_per_module = 4;

template <typename Field>
using PerFrame = std::array<Field, frames_per_module>;

/// A module's answer to `get_status`.
struct get_status_response_payload : data_payload {
  static constexpr std::size_t wire_size = 136;

  /// Parses the payload from its command byte on. The fields that a short one lacks read 0.
  explicit get_status_response_payload(std::string_view received);

  /// Empty: a reply is never sent.
  [[nodiscard]] std::string serialize() const override { return {}; }

  std::uint16_t linear_address;
  std::uint16_t hardware_id;
  std::uint16_t firmware_revision;
  std::uint8_t font_revision;
  std::uint8_t configuration_revision;
  std::uint8_t assembly_id;
  std::uint16_t assembly_address;
  std::uint8_t node_address;
  std::uint16_t permission_flags;
  std::uint8_t frame_count;  ///< as reported, so it may exceed `frames_per_module`
  std::uint8_t dimming_mode;
  std::uint16_t minimum_dimming;
  std::uint16_t maximum_dimming;
  std::uint16_t manual_dimming;
  PerFrame<std::uint8_t> font_style;
  PerFrame<std::uint16_t> window_flags;
  PerFrame<std::uint8_t> window_type;
  PerFrame<std::uint8_t> product_id_lookup;
  PerFrame<std::uint8_t> frame_hold_time;
  PerFrame<std::array<std::uint8_t, 19>> product_id_text;
  std::uint16_t light_sensor_level;
  std::uint16_t current_dimming;
  std::uint16_t temperature_kelvin;
  std::uint8_t signal_direction;
  std::uint8_t dimming_calibration;
  std::uint8_t blank_display_flags;
  std::uint8_t com1_device;
  std::uint16_t error_flags;
};

/// A module's answer to `get_config`.
struct get_config_response_payload : data_payload {
  static constexpr std::size_t wire_size = 163;

  /// Parses the payload from its command byte on. The fields that a short one lacks read 0.
  explicit get_config_response_payload(std::string_view received);

  /// Empty: a reply is never sent.
  [[nodiscard]] std::string serialize() const override { return {}; }

  std::uint16_t linear_address;  ///< of the module that answered
  std::uint16_t hardware_id;
  std::uint16_t reserved;
  std::uint16_t firmware_revision;
  std::uint8_t font_revision;
  marrowby::mod_configuration_short configuration;
  PerFrame<marrowby::mod_content_window> windows;
};

}  // namespace r3700

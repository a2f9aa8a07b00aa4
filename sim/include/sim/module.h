#pragma once

#include <sim/wire.h>

#include <array>
#include <cstdint>
#include <string>

namespace sim {

/// Four characters for each of twelve price lines.
using Prices = std::array<std::uint8_t, 48>;

/// What a module shows in one frame.
struct ContentWindow {
  std::uint8_t font_style = 3;
  std::uint16_t flags = 0x1002;  ///< the format "9/10"
  std::uint8_t kind = 0;         ///< 0 for a price, 1 for a message
  std::uint8_t content = 0;      ///< the price line, from 0, or the message
  std::uint8_t hold_seconds = 3;
  std::array<std::uint8_t, 19> text{};
};

/// The 16 bytes that configure a module.
struct ModuleRecord {
  std::uint8_t marker = 1;
  std::uint8_t assembly_id = 1;
  std::uint16_t assembly_address = 0;
  std::uint8_t node_address = 0;
  std::uint8_t reserved = 0;
  std::uint16_t position_flags = 0;
  std::uint8_t frame_count = 1;
  std::uint8_t dimming_mode = 3;
  std::uint16_t dimming_min = 31;
  std::uint16_t dimming_max = 1023;
  std::uint16_t dimming_level = 527;
};

/// One LED module of a chain.
struct Module {
  /// A module configured for its place, all counted from 1. Display n shows price line n.
  Module(int linear_address, int display, int node);

  /// Where the module is wired, whatever its record says.
  int linear_address;
  int display;
  int node;
  bool silent = false;  ///< it hears nothing and says nothing

  std::uint16_t hardware_id = 0x0021;
  std::uint16_t firmware_revision = 0x0250;
  std::uint8_t font_revision = 7;
  ModuleRecord record;
  std::array<ContentWindow, 4> windows;
  std::uint8_t calibration = 0;

  std::uint8_t display_mode = 3;
  std::uint8_t test_pattern = 0;
  bool blanked = false;
  Prices received_prices{};
  Prices shown_prices{};
  int frame_advances = 0;
  int led_toggles = 0;

  std::uint16_t light_level = 400;
  std::uint16_t kelvin = 293;
  std::uint16_t error_flags = 0;

  /// Carries out a payload that only changes the module. False when it does not know the command.
  bool apply(const Bytes& payload);

  /// The payloads that answer commands 2 and 225.
  [[nodiscard]] Bytes status_reply() const;
  [[nodiscard]] Bytes configuration_reply() const;

  /// A frame's price without the tenths that the module adds itself, as "3.45", or "message 7".
  /// Empty while the module or its line is blank, or has had no price.
  [[nodiscard]] std::string shown(int frame) const;
};

}  // namespace sim

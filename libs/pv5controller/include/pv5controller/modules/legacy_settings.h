// What the controller remembers about the earlier (PV3) generation of display drivers.
#pragma once

#include <pv5controller/records.h>

#include <array>
#include <cstdint>

namespace pv5controller {

constexpr int legacy_network_count = 4;
constexpr int drivers_per_network = 64;
constexpr int signs_per_network = 8;

constexpr std::uint8_t first_driver_address = 0xB0;
constexpr std::uint8_t legacy_broadcast_address = 0xF1;

/// The address at which the driver with a linear address, counted from 1, answers.
[[nodiscard]] constexpr std::uint8_t legacy_address(int linear_address) {
  return static_cast<std::uint8_t>(first_driver_address + linear_address - 1);
}

/// `width` bytes for each network. Networks and positions come from ports and stored trees, so
/// outside the table a read gives 0 and a write does nothing.
template <int width>
struct NetworkTable {
  /// Row after row, as in the EEPROM image.
  std::array<std::uint8_t, legacy_network_count * width> bytes{};

  [[nodiscard]] static constexpr bool contains(int network, int position = 0) {
    return network >= 0 && network < legacy_network_count && position >= 0 && position < width;
  }

  [[nodiscard]] std::uint8_t get(int network, int position = 0) const {
    return contains(network, position) ? bytes[network * width + position] : 0;
  }

  void set(int network, int position, std::uint8_t value) {
    if (contains(network, position)) bytes[network * width + position] = value;
  }

  void clear(int network) {
    for (int position = 0; position < width; ++position) set(network, position, 0);
  }

  bool operator==(const NetworkTable&) const = default;
};

/// The two fields of an entry of the driver-info table.
namespace driver_info {
constexpr std::uint8_t value_mask = 0x1F;

[[nodiscard]] constexpr std::uint8_t entry(unsigned slot, std::uint8_t value) {
  return static_cast<std::uint8_t>(slot << 5 | (value & value_mask));
}

[[nodiscard]] constexpr unsigned slot_of(std::uint8_t entry) { return entry >> 5; }
}  // namespace driver_info

constexpr std::uint8_t no_window_network = 0xFF;

/// Five drivers that together form one window.
struct window_display_s {
  std::uint8_t network = 0;
  std::array<std::uint8_t, 5> addresses{};

  /// The last slot that holds the address; 0 when none does or the window is on another network.
  [[nodiscard]] std::uint8_t slot_of(int on_network, std::uint8_t address) const;

  bool operator==(const window_display_s&) const = default;
};

constexpr std::uint8_t max_legacy_dimming_level = 63;

constexpr SolviConfig_s default_sign_config{.manualLevel = max_legacy_dimming_level,
                                            .dimMode = 1,
                                            .autoLevel = max_legacy_dimming_level,
                                            .marker = solvi_config_marker};

/// The tables are indexed by network only, not by port; the EEPROM image fixes that layout.
struct LegacyTables {
  NetworkTable<drivers_per_network> driver_info_table;
  std::array<std::uint8_t, 2> rtd_addresses{};  ///< 0 for none.
  /// The linear address of the driver at each position, 0 for none.
  NetworkTable<drivers_per_network> pv3_address_table;
  NetworkTable<signs_per_network> line_map;  ///< One byte a sign, one bit a line.
  NetworkTable<1> driver_type;
  window_display_s window_record;
  std::uint8_t frame_mask = 0;  ///< One bit for each enabled frame.
  std::uint8_t frame_hold = 0;  ///< Seconds and tenths, a nibble each.

  bool operator==(const LegacyTables&) const = default;
};

/// The module protocol manager's share of the EEPROM image.
struct LegacySettings {
  SolviConfig_s sign_config;
  LegacyTables tables;

  bool operator==(const LegacySettings&) const = default;
};

}  // namespace pv5controller

// The format of "eeprom.bin", which holds what the earlier controller kept in its EEPROM. No I/O.
#pragma once

#include <pv5controller/modules/legacy_settings.h>
#include <pv5controller/records.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace panel {

constexpr std::size_t eeprom_size = 792;
/// The layout of version "10" had twelve price lines.
constexpr std::size_t old_eeprom_size = 756;

using EepromBytes = std::array<std::uint8_t, eeprom_size>;

/// The image's content, with the offset of each field in the file. Nothing in it is validated.
struct EepromImage {
  std::uint8_t modem_enabled = 0;             ///< 0
  std::array<std::uint8_t, 2> version{};      ///< 1
  std::array<std::uint8_t, 7> part_number{};  ///< 3
  pv5controller::PosConfig_s pos_config;      ///< 10
  pv5controller::LineBytes pos_offsets{};     ///< 106: the low byte of each signed offset.
  std::array<std::uint8_t, 24> carried1{};    ///< 121
  std::uint8_t function = 0;                  ///< 145
  pv5controller::PriceTable line_prices{};    ///< 146
  /// 221 to 228, 233 to 782 and 786 to 791. Each refresh replaces them with the manager's copy.
  pv5controller::LegacySettings legacy;
  std::array<std::uint8_t, 4> carried2{};  ///< 229
  std::uint8_t address_table_built = 0;    ///< 783
  std::uint8_t manager_flag = 0;           ///< 784
  std::uint8_t setup_saved = 0;            ///< 785: detection asks twice more before it runs.
};

[[nodiscard]] EepromImage to_eeprom_image(const EepromBytes& bytes);
[[nodiscard]] EepromBytes to_bytes(const EepromImage& image);

/// Zero, but for the version and the part number.
[[nodiscard]] EepromBytes default_eeprom_image();

/// With the bytes that change while the controller runs, and so are never stored, as 0.
[[nodiscard]] EepromBytes normalise_eeprom_image(EepromBytes bytes);

[[nodiscard]] EepromBytes upgrade_eeprom_image(std::span<const std::uint8_t, old_eeprom_size> old);

/// The image in a file of either layout; the default for any other content, or too little of it.
[[nodiscard]] EepromBytes decode_eeprom_file(std::span<const std::uint8_t> file);

}  // namespace panel

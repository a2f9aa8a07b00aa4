#pragma once

#include <marrowby/bytes.h>

#include <cstdint>
#include <string>

namespace marrowby {

/// A module's place in the sign and its dimming, as the module reports and receives them.
struct mod_configuration_short {
  /// Bits of `position_flags`.
  static constexpr std::uint16_t later_node = 0x0001;
  static constexpr std::uint16_t first_node_of_later_assembly = 0x0002;
  static constexpr std::uint16_t first_node_of_first_assembly = 0x0004;
  static constexpr std::uint16_t backup_communications = 0x0100;

  std::uint8_t marker = 0;  ///< the sender sets it to 1
  std::uint8_t assembly_id = 0;
  std::uint16_t assembly_address = 0;
  std::uint8_t node_address = 0;  ///< within the display, from 1
  std::uint8_t reserved = 0;
  std::uint16_t position_flags = 0;
  std::uint8_t frame_count = 0;
  std::uint8_t dimming_mode = 0;  ///< 0 manual, 3 automatic
  std::uint16_t dimming_min = 0;  ///< an intensity of 31 to 1023, like the next two
  std::uint16_t dimming_max = 0;
  std::uint16_t dimming_level = 0;

  /// Reads the record from the next 16 bytes.
  [[nodiscard]] static mod_configuration_short read(ByteReader& reader);

  /// The length on the wire.
  [[nodiscard]] constexpr std::uint8_t get_byte_count() const { return 16; }
  /// The record in wire order.
  [[nodiscard]] std::string serialize() const;
  /// False when a field holds a value that no configured module reports.
  [[nodiscard]] bool is_valid() const;
};

/// True when the low byte names known hardware. The high byte is not examined.
[[nodiscard]] bool valid_hwid(std::uint16_t hardware_id);

}  // namespace marrowby

#pragma once

#include <r3700/commands.h>
#include <r3700/payload.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace r3700 {

/// One packet of the module protocol, in either direction. Copies share the payload.
struct r3700_packet {
  static constexpr std::uint8_t sync1 = 0x55;
  static constexpr std::uint8_t sync2 = 0xAA;
  /// Both sync bytes, the address, the count, the tag and the header checksum.
  static constexpr std::size_t header_size = 6;

  r3700_packet(std::uint8_t address, TagCommand tag, std::shared_ptr<data_payload> payload);
  /// Rebuilds a received packet from its header.
  r3700_packet(std::string_view header, std::shared_ptr<data_payload> payload);

  /// The bytes for the line. The packet must have a payload.
  [[nodiscard]] std::string serialize() const;
  /// The last byte of the header. The packet must have a payload.
  [[nodiscard]] std::uint8_t get_header_checksum() const;
  [[nodiscard]] std::uint8_t get_tag_cmd() const { return static_cast<std::uint8_t>(tag_cmd); }

  std::uint8_t address;
  TagCommand tag_cmd;
  std::shared_ptr<data_payload> payload;  ///< empty only in a packet that stands for "no reply"
};

}  // namespace r3700

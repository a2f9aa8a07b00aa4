#pragma once

#include <marrowby/bytes.h>
#include <r3700/commands.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace r3700 {

using marrowby::append;
using marrowby::lsb;
using marrowby::msb;

/// The most bytes that the one-byte count of a packet can announce.
constexpr std::size_t max_payload_size = 255;

/// The byte that makes `bytes` sum to zero modulo 256.
[[nodiscard]] std::uint8_t checksum(std::string_view bytes);

/// The contents of a packet. A payload never changes, so threads may share it.
class data_payload {
 public:
  virtual ~data_payload() = default;

  /// The payload in wire order.
  [[nodiscard]] virtual std::string serialize() const = 0;
  /// The length of `serialize()`.
  [[nodiscard]] std::uint8_t get_byte_count() const;
  /// The checksum of `serialize()`.
  [[nodiscard]] std::uint8_t get_payload_checksum() const;

  [[nodiscard]] Layer2_Command get_command() const { return command_; }
  /// The byte after the command. Its meaning depends on the command.
  [[nodiscard]] std::uint8_t get_subcommand() const { return subcommand_; }

 protected:
  data_payload(Layer2_Command command, std::uint8_t subcommand)
      : command_(command), subcommand_(subcommand) {}
  /// Takes both from the first two received bytes; a missing one is zero.
  explicit data_payload(std::string_view received);

 private:
  Layer2_Command command_;
  std::uint8_t subcommand_;
};

/// No bytes at all: the payload of the identify packet.
class empty_payload : public data_payload {
 public:
  empty_payload() : data_payload(Layer2_Command::none, 0) {}

  [[nodiscard]] std::string serialize() const override { return {}; }
};

/// Command, subcommand, an optional target and a body.
class generic_payload : public data_payload {
 public:
  /// Throws std::length_error when the whole would exceed `max_payload_size`.
  generic_payload(Layer2_Command command, std::uint8_t subcommand,
                  std::optional<std::uint16_t> target, std::string body);
  /// Splits the payload of a reply. With fewer than four bytes it has no target and no body.
  explicit generic_payload(std::string_view received);

  [[nodiscard]] std::string serialize() const override;

 private:
  std::optional<std::uint16_t> target_;
  std::string data_;
};

}  // namespace r3700

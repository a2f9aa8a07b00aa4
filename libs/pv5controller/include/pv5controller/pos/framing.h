// The framing of the POS protocols, in both directions and free of I/O.
#pragma once

#include <pv5controller/pos/packet.h>
#include <optional>
#include <string_view>

namespace pv5controller {

/// What one received byte has led to.
struct FramerResult {
  std::optional<PosPacket> packet{};
  PosFrame reply{};  ///< To be sent at once, before any answer to the packet.
  bool restarts_quiet_time = false;
  bool answers_poll = false;
};

/// STX, message, ETX and the XOR of all three, in 7-bit characters. The packet runs from STX to
/// ETX.
class GSiteFramer {
 public:
  [[nodiscard]] FramerResult feed(std::uint8_t byte);

 private:
  PosPacket packet_;
  std::uint8_t check_ = 0;
  bool awaits_check_ = false;
};

/// STX, message and ETX, in 7-bit characters. The packet runs from STX to ETX.
class Pam1000Framer {
 public:
  [[nodiscard]] FramerResult feed(std::uint8_t byte);

 private:
  std::optional<PosPacket> packet_;
};

/// STX, the message and two Fletcher check bytes stuffed with DLE, and ETX. The packet is the
/// message with its check bytes.
class AlliedFramer {
 public:
  [[nodiscard]] FramerResult feed(std::uint8_t byte);

 private:
  [[nodiscard]] FramerResult end_frame();

  PosPacket packet_;
  bool open_ = false;
  bool escaped_ = false;
  std::uint8_t last_sequence_ = ' ';
};

/// STX, message, ETX and an XOR check byte: what AutoGas and Sapphire have in common.
class XorFramer {
 public:
  /// `seed` is the check value of an empty message.
  explicit XorFramer(std::uint8_t seed) : seed_(seed), check_(seed) {}

  /// Returns the message once its check byte has arrived, marked when that does not match.
  [[nodiscard]] std::optional<PosPacket> feed(std::uint8_t byte);

 private:
  std::uint8_t seed_;
  std::uint8_t check_;
  PosPacket packet_;
  bool awaits_check_ = false;
};

/// The check byte is the XOR of the message, which is also the packet.
class AutoGasFramer {
 public:
  [[nodiscard]] FramerResult feed(std::uint8_t byte);

 private:
  XorFramer framer_{0};
};

/// The check byte is the XOR of the message and ETX. The packet is the message.
class SapphireFramer {
 public:
  [[nodiscard]] FramerResult feed(std::uint8_t byte);

 private:
  XorFramer framer_{pos_byte::etx};
};

/// STX, message, ETX, the message's negated sum with bit 7 set, and EOT. The packet is the message
/// and ETX; it is passed on at EOT even when its check failed.
class GenericFramer {
 public:
  [[nodiscard]] FramerResult feed(std::uint8_t byte);

 private:
  enum class Stage { idle, message, check, checked };

  void take(std::uint8_t byte);

  Stage stage_ = Stage::idle;
  PosPacket packet_;
};

[[nodiscard]] PosFrame allied_frame(std::string_view message);

/// A message of one byte gets no check byte.
[[nodiscard]] PosFrame autogas_frame(std::string_view message);

/// Both send the first `longest_answer` characters of the message only.
constexpr std::size_t longest_answer = 29;
[[nodiscard]] PosFrame sapphire_frame(std::string_view message);
[[nodiscard]] PosFrame generic_frame(std::string_view message);

}  // namespace pv5controller

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pv5controller {

/// The low nibble of a legacy frame's tag. The high nibble is a sequence number.
namespace legacy_kind {
constexpr std::uint8_t mask = 0x0F;
constexpr std::uint8_t refusal = 2;
constexpr std::uint8_t query = 3;
}  // namespace legacy_kind

/// A frame from an earlier-generation driver.
struct LegacyResponse {
  static constexpr std::size_t capacity = 215;

  std::uint8_t address = 0;
  std::uint8_t tag = 0;
  std::uint8_t length = 0;
  std::array<std::uint8_t, capacity> payload{};  ///< Zero from `length` on.

  [[nodiscard]] std::uint8_t kind() const { return tag & legacy_kind::mask; }

  /// The `legacy_code`, or the driver's own result byte, of this answer to a command.
  [[nodiscard]] std::uint8_t code_for(std::uint8_t command) const;
};

/// Frames the drivers' replies, one byte at a time. Unlike a module, a driver sends a payload
/// checksum even after an empty payload.
class LegacyReceiver {
 public:
  void feed(std::uint8_t byte);

  /// Abandons the frame being received.
  void reset();

  /// Also forgets the last error and that a response is held.
  void enable();

  /// Whether a response has arrived since `enable` or `release`.
  [[nodiscard]] bool holds_response() const { return held_; }
  void release() { held_ = false; }

  /// The last complete frame.
  [[nodiscard]] const LegacyResponse& response() const { return response_; }

  /// 0, `legacy_code::bad_checksum` or `legacy_code::frame_too_long`.
  [[nodiscard]] std::uint8_t error() const { return error_; }

 private:
  enum class State { first_sync, second_sync, address, length, tag, header_checksum, payload };

  void feed_payload(std::uint8_t byte);
  void take(std::uint8_t byte, State next);
  void fail(std::uint8_t error);

  State state_ = State::first_sync;
  std::uint8_t checksum_ = 0;
  std::size_t position_ = 0;
  std::uint8_t error_ = 0;
  bool held_ = false;
  LegacyResponse frame_;
  LegacyResponse response_;
};

}  // namespace pv5controller

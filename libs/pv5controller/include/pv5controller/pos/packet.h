#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pv5controller {

/// Bytes as they travel on the POS line.
using PosFrame = std::vector<std::uint8_t>;

/// The control characters of the POS protocols.
namespace pos_byte {
constexpr std::uint8_t stx = 0x02;
constexpr std::uint8_t etx = 0x03;
constexpr std::uint8_t eot = 0x04;
constexpr std::uint8_t enq = 0x05;
constexpr std::uint8_t ack = 0x06;
constexpr std::uint8_t ack_repeat = 0x07;
constexpr std::uint8_t dle = 0x10;
constexpr std::uint8_t nak = 0x15;
}  // namespace pos_byte

/// What a framer has kept of one frame. Every position beyond its size reads as zero.
class PosPacket {
 public:
  static constexpr std::size_t capacity = 36;

  /// Drops the byte and returns false when the packet is full.
  bool push(std::uint8_t byte);

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool full() const { return size_ == capacity; }
  [[nodiscard]] std::uint8_t operator[](std::size_t position) const;

  /// Exactly `count` characters, from `position` on.
  [[nodiscard]] std::string text(std::size_t position, std::size_t count) const;

  /// Only the Generic protocol passes on a frame whose check failed, in order to answer it.
  bool check_failed = false;

 private:
  std::array<std::uint8_t, capacity> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace pv5controller

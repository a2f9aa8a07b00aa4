// Reading and building the payload of a frame.
#pragma once

#include <sim/wire.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

/// What lies beyond the end of a payload reads as 0.
inline std::uint8_t byte_at(const Bytes& payload, std::size_t offset) {
  return offset < payload.size() ? payload[offset] : 0;
}

inline std::uint16_t word_at(const Bytes& payload, std::size_t offset) {
  return static_cast<std::uint16_t>(byte_at(payload, offset + 1) << 8 | byte_at(payload, offset));
}

inline std::string text_from(const Bytes& payload, std::size_t offset) {
  return {payload.begin() + std::min(offset, payload.size()), payload.end()};
}

/// Builds a payload; words go low byte first.
class Writer {
 public:
  Writer& byte(int value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  Writer& word(int value) { return byte(value).byte(value >> 8); }
  Writer& bytes(ByteView more) {
    for (const std::uint8_t value : more) byte(value);
    return *this;
  }

  [[nodiscard]] Bytes done() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace sim

#pragma once

#include <sim/wire.h>

#include <cstdint>
#include <optional>

namespace sim {

/// A frame of the module protocol or of the legacy protocol; the two are framed alike.
struct Frame {
  std::uint8_t address = 0;
  std::uint8_t tag = 0;
  Bytes payload{};

  friend bool operator==(const Frame&, const Frame&) = default;
};

/// The frame with its sync bytes and checksums. An empty payload has no checksum.
[[nodiscard]] Bytes encode(const Frame& frame);

/// Finds the frames in a byte stream and skips all else, including frames with a bad checksum.
class FrameScanner {
 public:
  /// Returns the frame that this byte completes.
  [[nodiscard]] std::optional<Frame> feed(std::uint8_t byte);
  /// True while the bytes fed last are the beginning of a frame.
  [[nodiscard]] bool in_frame() const { return !pending_.empty(); }

 private:
  Bytes pending_;
};

}  // namespace sim

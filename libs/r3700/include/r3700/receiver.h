#pragma once

#include <r3700/packet.h>

#include <cstdint>
#include <optional>
#include <string>

namespace r3700 {

/// What one byte did to a reception. All but `taken` restart it.
enum class RxResult { checksum_error = -2, sync_error = -1, taken = 0, complete = 1 };

/// How far a reception has come.
struct RxState {
  enum class Expecting : std::uint8_t {
    sync1,
    sync2,
    address,
    count,
    tag,
    header_checksum,
    payload,
    payload_checksum,
  };

  Expecting state = Expecting::sync1;
  std::uint8_t header_sum = 0;
  std::uint8_t payload_sum = 0;
  std::uint8_t count = 0;
  std::uint8_t index = 0;
};

/// Checks the framing of one more received byte. It stores none of them.
[[nodiscard]] RxResult r3700RxInt_PV5(std::uint8_t byte, RxState& rx);

/// Frames the module stream, one byte at a time, and skips whatever is no packet.
class PacketReceiver {
 public:
  /// Returns the packet, with a generic payload, once its last checksum has arrived and matches.
  [[nodiscard]] std::optional<r3700_packet> feed(std::uint8_t byte);

 private:
  RxState rx_;
  std::string frame_;
};

}  // namespace r3700

#include <sim/frame.h>

#include <numeric>
#include <utility>

namespace sim {
namespace {

constexpr std::uint8_t first_sync = 0x55;
constexpr std::uint8_t second_sync = 0xAA;

enum Position : std::size_t { address_at = 2, count_at = 3, tag_at = 4, payload_at = 6 };

std::uint8_t sum(ByteView bytes) {
  return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0));
}

// Each checksum brings the sum of everything up to itself to zero.
void append_checksum(Bytes& bytes) { bytes.push_back(static_cast<std::uint8_t>(-sum(bytes))); }

bool can_begin_frame(ByteView bytes) {
  return bytes[0] == first_sync && (bytes.size() < 2 || bytes[1] == second_sync) &&
         (bytes.size() < payload_at || sum(bytes.first(payload_at)) == 0);
}

std::size_t frame_size(std::size_t count) { return payload_at + (count == 0 ? 0 : count + 1); }

}  // namespace

Bytes encode(const Frame& frame) {
  const auto count = static_cast<std::uint8_t>(frame.payload.size());
  Bytes bytes{first_sync, second_sync, frame.address, count, frame.tag};
  append_checksum(bytes);
  for (const std::uint8_t byte : frame.payload) bytes.push_back(byte);
  if (count != 0) append_checksum(bytes);
  return bytes;
}

std::optional<Frame> FrameScanner::feed(std::uint8_t byte) {
  pending_.push_back(byte);
  while (!pending_.empty() && !can_begin_frame(pending_)) pending_.erase(pending_.begin());
  if (pending_.size() < payload_at || pending_.size() < frame_size(pending_[count_at])) return {};

  const Bytes bytes = std::exchange(pending_, {});
  if (sum(bytes) != 0) return {};
  const auto payload = bytes.begin() + payload_at;
  return Frame{bytes[address_at], bytes[tag_at], Bytes(payload, payload + bytes[count_at])};
}

}  // namespace sim

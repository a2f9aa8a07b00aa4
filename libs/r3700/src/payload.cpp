#include <r3700/payload.h>

#include <stdexcept>
#include <utility>

namespace r3700 {
namespace {

constexpr std::size_t target_offset = 2;
constexpr std::size_t body_offset = 4;

std::uint8_t byte_at(std::string_view bytes, std::size_t offset) {
  return offset < bytes.size() ? static_cast<std::uint8_t>(bytes[offset]) : 0;
}

}  // namespace

std::uint8_t checksum(std::string_view bytes) {
  std::uint8_t sum = 0;
  for (const char byte : bytes) sum -= static_cast<std::uint8_t>(byte);
  return sum;
}

data_payload::data_payload(std::string_view received)
    : data_payload(Layer2_Command{byte_at(received, 0)}, byte_at(received, 1)) {}

std::uint8_t data_payload::get_byte_count() const {
  return static_cast<std::uint8_t>(serialize().size());
}

std::uint8_t data_payload::get_payload_checksum() const { return checksum(serialize()); }

generic_payload::generic_payload(Layer2_Command command, std::uint8_t subcommand,
                                 std::optional<std::uint16_t> target, std::string body)
    : data_payload(command, subcommand), target_(target), data_(std::move(body)) {
  const std::size_t size = (target_ ? body_offset : target_offset) + data_.size();
  if (size > max_payload_size) {
    throw std::length_error("a payload of " + std::to_string(size) + " bytes fits no packet");
  }
}

generic_payload::generic_payload(std::string_view received) : data_payload(received) {
  if (received.size() < body_offset) return;
  marrowby::ByteReader(received.substr(target_offset)).unpack(target_.emplace());
  data_ = received.substr(body_offset);
}

std::string generic_payload::serialize() const {
  std::string bytes = marrowby::pack(static_cast<std::uint8_t>(get_command()), get_subcommand());
  if (target_) append(bytes, *target_);
  return bytes + data_;
}

}  // namespace r3700

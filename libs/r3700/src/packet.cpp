#include <r3700/packet.h>

#include <utility>

#include "wire_values.h"

namespace r3700 {
namespace {

constexpr std::size_t address_offset = 2;
constexpr std::size_t tag_offset = 4;

std::string unchecked_header(const r3700_packet& packet) {
  return marrowby::pack(r3700_packet::sync1, r3700_packet::sync2, packet.address,
                        packet.payload->get_byte_count(), packet.get_tag_cmd());
}

std::string with_checksum(const std::string& bytes) {
  return marrowby::pack(bytes, checksum(bytes));
}

}  // namespace

r3700_packet::r3700_packet(std::uint8_t address, TagCommand tag,
                           std::shared_ptr<data_payload> payload)
    : address(address), tag_cmd(tag), payload(std::move(payload)) {}

r3700_packet::r3700_packet(std::string_view header, std::shared_ptr<data_payload> payload)
    : r3700_packet(as_byte(header.at(address_offset)), TagCommand{as_byte(header.at(tag_offset))},
                   std::move(payload)) {}

std::string r3700_packet::serialize() const {
  const std::string header = with_checksum(unchecked_header(*this));
  const std::string body = payload->serialize();
  return body.empty() ? header : header + with_checksum(body);
}

std::uint8_t r3700_packet::get_header_checksum() const { return checksum(unchecked_header(*this)); }

}  // namespace r3700

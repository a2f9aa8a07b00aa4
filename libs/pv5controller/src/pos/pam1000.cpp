// PAM 1000: the POS sends prices without a check byte, and the sign never answers.
#include <pv5controller/pos/pos_interface.h>

#include <utility>

#include "protocol_common.h"

namespace pv5controller {

using namespace pos_internal;

namespace {

constexpr std::size_t shortest_price_packet = 13;
constexpr std::size_t command_at = 1;
constexpr std::size_t address_at = 2;
constexpr std::size_t grade_at = 4;
constexpr std::size_t price_type_at = 5;
constexpr std::size_t price_at = 8;

bool is_price_message(const PosPacket& packet) {
  return packet.size() >= shortest_price_packet && packet[command_at] == 'X' &&
         packet[address_at] + packet[address_at + 1] == '0' + '0';
}

}  // namespace

FramerResult Pam1000Framer::feed(std::uint8_t byte) {
  byte &= seven_bits;
  if (byte == pos_byte::stx) packet_.emplace();
  if (!packet_ || !packet_->push(byte) || byte != pos_byte::etx) return {};
  return {.packet = std::exchange(packet_, std::nullopt)};
}

std::optional<PosPrice> decode_pam1000_price(const PosPacket& packet, data3_s style) {
  if (!is_price_message(packet)) return std::nullopt;
  if (!pack_price(packet.text(price_at, price_characters), style)) return std::nullopt;
  force_tenths(style);
  return PosPrice{.price = style, .grade = packet[grade_at], .price_type = packet[price_type_at]};
}

void POSInterface::POSRxIntPAM1000(std::uint8_t byte) {
  receive([&] { return receiver_.pam1000.feed(byte); });
}

bool POSInterface::UpdatePAM1000PriceData(const PosPacket& packet) {
  return update_price_data(decode_pam1000_price, packet);
}

}  // namespace pv5controller

// Gilbarco G-Site and Passport: the POS sends prices, and the sign answers ACK or NAK.
#include <pv5controller/pos/pos_interface.h>

#include <utility>

#include "protocol_common.h"

namespace pv5controller {

using namespace pos_internal;

namespace {

constexpr std::size_t shortest_price_packet = 8;
constexpr std::size_t command_at = 1;
constexpr std::size_t category_at = 2;
constexpr std::size_t price_at = 3;

}  // namespace

FramerResult GSiteFramer::feed(std::uint8_t byte) {
  byte &= seven_bits;
  // A check byte can have any value, that of STX included.
  if (awaits_check_ && (byte == check_ || byte != pos_byte::stx)) {
    const GSiteFramer frame = std::exchange(*this, {});
    if (byte != frame.check_) return {.reply = {pos_byte::nak}};
    return {.packet = frame.packet_, .reply = {pos_byte::ack}};
  }
  if (byte == pos_byte::stx) *this = {};
  if (packet_.push(byte)) {
    check_ ^= byte;
    awaits_check_ = byte == pos_byte::etx;
  }
  return {};
}

std::optional<PosPrice> decode_gsite_price(const PosPacket& packet, data3_s style) {
  if (packet.size() < shortest_price_packet || packet[command_at] != 'J') return std::nullopt;
  if (!pack_price(packet.text(price_at, price_characters), style)) return std::nullopt;
  blank_when_zero(style);
  force_tenths(style);
  return PosPrice{.price = style, .line = packet[category_at]};
}

void POSInterface::POSRxIntGSite(std::uint8_t byte) {
  receive([&] { return receiver_.gsite.feed(byte); });
}

bool POSInterface::UpdateGSitePriceData(const PosPacket& packet) {
  return update_price_data(decode_gsite_price, packet);
}

}  // namespace pv5controller

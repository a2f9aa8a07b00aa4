// Sapphire: the POS sends numbered commands, and every frame with a good check byte is answered.
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/sign_state.h>

#include "protocol_common.h"

namespace pv5controller {

using namespace pos_internal;

namespace {

enum Command : std::uint8_t { status = 100, version = 102, status_text = 103 };
constexpr std::string_view price_command = "101";

constexpr std::size_t command_size = 3;
constexpr std::size_t price_message_size = 12;
constexpr std::size_t product_at = 3;
constexpr std::size_t price_at = 5;
constexpr std::size_t price_field_size = 6;
constexpr std::size_t decimals_at = 11;

// Three digits, modulo 256.
std::uint8_t number_at(const PosPacket& packet, std::size_t position) {
  return static_cast<std::uint8_t>((packet[position] - '0') * 100 +
                                   (packet[position + 1] - '0') * 10 + packet[position + 2] - '0');
}

// One digit before the point and three after it, with spaces where the field has none.
std::string price_digits(const PosPacket& packet, std::size_t decimals) {
  const std::string padded = ' ' + packet.text(price_at, price_field_size) + "   ";
  return padded.substr(price_field_size - decimals, price_characters);
}

std::string status_answer(const PosConfig_s& config) {
  if (config.any_flag(pos_flag::update_failed)) return "011";
  return {'0', '0', sign_state(config)};
}

const char* text_of_status(std::uint8_t code) {
  switch (code) {
    case 0:
      return "019PSC NOT INITIALIZED";
    case 1:
      return "019PSC IDLE - NO ERROR";
    case 2:
      return "019BUSY UPDATING SIGNS";
    case 11:
      return "017SIGN COMM FAILURE";
    default:
      return "022ERR CODE NOT SUPPORTED";
  }
}

}  // namespace

FramerResult SapphireFramer::feed(std::uint8_t byte) {
  const auto packet = framer_.feed(byte);
  if (!packet || packet->check_failed) return {};
  return {.packet = packet};
}

PosFrame sapphire_frame(std::string_view message) {
  message = message.substr(0, longest_answer);
  PosFrame frame = enclose(message);
  frame.push_back(xor_of(message) ^ pos_byte::etx);
  return frame;
}

std::optional<PosPrice> decode_sapphire_price(const PosPacket& packet, data3_s style) {
  const auto product = two_digits(packet, product_at);
  const auto decimals = static_cast<std::size_t>(packet[decimals_at] - '0');
  if (packet.size() != price_message_size || packet.text(0, command_size) != price_command ||
      !product || decimals > price_field_size ||
      !pack_price(price_digits(packet, decimals), style)) {
    return std::nullopt;
  }
  force_tenths(style);
  return PosPrice{.price = style, .line = static_cast<std::uint16_t>(*product + 1)};
}

void POSInterface::POSRxIntSapphire(std::uint8_t byte) {
  receive([&] { return receiver_.sapphire.feed(byte); });
}

void POSInterface::DoSapphireTx(std::string_view message) {
  pos_packet_tx(sapphire_frame(message));
}

bool POSInterface::UpdateSapphirePriceData(const PosPacket& packet) {
  if (!update_price_data(decode_sapphire_price, packet)) return false;
  pos_tx_byte_and_wait_for_tx_complete(pos_byte::ack);
  return true;
}

void POSInterface::ProcessSapphirePacket(const PosPacket& packet) {
  const std::string echo = packet.text(0, command_size);
  switch (number_at(packet, 0)) {
    case status:
      return DoSapphireTx(echo + status_answer(copy_sign_state(config)));
    case version:
      return DoSapphireTx(echo + "021QUORVINTEX PV5 V " + version_major_ + version_minor_ + ' ');
    case status_text:
      return DoSapphireTx(echo + text_of_status(number_at(packet, command_size)));
    default:
      return pos_tx_byte_and_wait_for_tx_complete(pos_byte::nak);
  }
}

}  // namespace pv5controller

#include "protocol_common.h"

#include <pv5controller/panel/data_edit.h>
#include <pv5controller/pos/framing.h>
#include <pv5controller/price/price.h>

#include <algorithm>
#include <numeric>

namespace pv5controller {

bool PosPacket::push(std::uint8_t byte) {
  if (full()) return false;
  bytes_[size_++] = byte;
  return true;
}

std::uint8_t PosPacket::operator[](std::size_t position) const {
  return position < size_ ? bytes_[position] : 0;
}

std::string PosPacket::text(std::size_t position, std::size_t count) const {
  std::string text;
  while (text.size() < count) text += static_cast<char>((*this)[position + text.size()]);
  return text;
}

std::optional<PosPacket> XorFramer::feed(std::uint8_t byte) {
  if (awaits_check_) {
    PosPacket packet = packet_;
    packet.check_failed = byte != check_;
    *this = XorFramer(seed_);
    return packet;
  }
  if (byte == pos_byte::stx) {
    *this = XorFramer(seed_);
  } else if (byte == pos_byte::etx) {
    awaits_check_ = true;
  } else if (packet_.push(byte)) {
    check_ ^= byte;
  }
  return std::nullopt;
}

namespace pos_internal {

std::optional<std::uint16_t> two_digits(const PosPacket& packet, std::size_t position) {
  if (!is_digit(packet[position]) || !is_digit(packet[position + 1])) return std::nullopt;
  return static_cast<std::uint16_t>((packet[position] - '0') * 10 + packet[position + 1] - '0');
}

bool pack_price(std::string_view characters, data3_s& record) {
  const auto is_foreign = [](char c) { return !is_digit(c) && c != ' '; };
  if (std::ranges::any_of(characters, is_digit) && std::ranges::any_of(characters, is_foreign)) {
    return false;
  }
  const bool odd = has_tenths_byte(record.layout);
  std::size_t nibble = odd ? 1 : 0;
  if (odd) record.digits[0] = pack_nibbles(empty_digit, 0);
  for (const char character : characters.substr(0, record.digits.size() * 2 - nibble)) {
    const unsigned digit = DataEditInterface::ASCIIToBCD(static_cast<std::uint8_t>(character));
    std::uint8_t& byte = record.digits[nibble / 2];
    byte = static_cast<std::uint8_t>(nibble++ % 2 == 0 ? digit << 4 : byte | digit);
  }
  return true;
}

void force_tenths(data3_s& record) {
  if (has_tenths_byte(record.layout)) {
    record.digits[2] = '9';
  } else if (!Price(record).blank()) {
    record.digits[1] = pack_nibbles(high_nibble(record.digits[1]), 9);
  }
}

void blank_when_zero(data3_s& record) {
  auto& digits = record.digits;
  if (!has_tenths_byte(record.layout) && digits[0] == 0 && digits[1] == 0) {
    digits[0] = digits[1] = empty_digit_pair;
  }
}

PosFrame enclose(std::string_view message) {
  PosFrame frame{pos_byte::stx};
  std::ranges::copy(message, std::back_inserter(frame));
  frame.push_back(pos_byte::etx);
  return frame;
}

std::uint8_t xor_of(std::string_view message) {
  return static_cast<std::uint8_t>(
      std::accumulate(message.begin(), message.end(), 0, std::bit_xor<>()));
}

char sign_state(const PosConfig_s& config) {
  if (config.any_flag(pos_flag::update_failed)) return '3';
  if (config.any_flag(pos_flag::updating)) return '2';
  return config.any_flag(pos_flag::initialised) ? '1' : '0';
}

}  // namespace pos_internal
}  // namespace pv5controller

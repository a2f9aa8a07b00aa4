// AutoGas: the POS addresses each line by a two-digit sign number, and every frame is answered.
#include <pv5controller/panel/lcd.h>
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/price/price.h>
#include <pv5controller/sign_state.h>

#include <algorithm>

#include "protocol_common.h"

namespace pv5controller {

using namespace pos_internal;

namespace {

constexpr std::string_view wrong_check = "\xFF";
constexpr std::string_view unknown_command = "\xFE";
constexpr std::string_view unknown_sign = "\xFD";

enum Command : std::uint8_t { version = '0', enquiry = '1', set_price = '2', status = '3' };
constexpr char answer_shift = 32;
constexpr char sign_ready = '\x81';
constexpr char price_accepted = '1';
constexpr char price_refused = '2';

constexpr std::uint8_t state_base = 0x80;
constexpr std::uint8_t state_updating = 0x04;
constexpr std::uint8_t state_update_failed = 0x08;

constexpr std::size_t price_message_size = 16;
constexpr std::size_t command_at = 2;
constexpr std::size_t data_at = 3;
constexpr std::size_t price_at = 5;
constexpr std::size_t grade_at = 13;
constexpr std::size_t service_type_at = 14;
constexpr std::size_t price_type_at = 15;

std::optional<std::size_t> line_of_sign(const PosPacket& packet, const PosConfig_s& config) {
  const auto number = two_digits(packet, 0);
  const auto line = std::ranges::find(config.productId, number);
  if (line == config.productId.end()) return std::nullopt;
  return line - config.productId.begin();
}

std::string answer_head(const PosPacket& packet) {
  return packet.text(0, command_at) + static_cast<char>(packet[command_at] + answer_shift);
}

std::string price_answer(const PosPacket& packet, char verdict) {
  return answer_head(packet) + packet.text(data_at, grade_at - data_at) + verdict +
         packet.text(grade_at, price_message_size - grade_at);
}

// A blank digit is reported as '?'.
std::string reported_price(const data3_s& record) {
  const Price price(record);
  if (record.layout == price_layout::three_decimals && !price.blank()) {
    return price.text().erase(1, 1);
  }
  const auto character = [](unsigned digit) { return static_cast<char>('0' | (digit & 0x0F)); };
  const auto [d0, d1, d2] = record.digits;
  const auto tenths = tenths_digit(d2);
  return {character(d0), character(d1 >> 4), character(d1), tenths ? character(*tenths) : ' '};
}

std::string line_status(const PosConfig_s& config, std::size_t line, const data3_s& record) {
  std::uint8_t state = state_base;
  if (config.any_flag(pos_flag::updating)) state |= state_updating;
  if (config.any_flag(pos_flag::update_failed)) state |= state_update_failed;
  std::string text = reported_price(record) + reported_price(record);
  for (const auto byte :
       {state, config.grade[line], config.serviceType[line], config.priceType[line]}) {
    text += static_cast<char>(byte);
  }
  return text;
}

}  // namespace

FramerResult AutoGasFramer::feed(std::uint8_t byte) {
  const auto packet = framer_.feed(byte);
  if (!packet) return {};
  if (packet->check_failed) return {.reply = autogas_frame(wrong_check)};
  return {.packet = packet, .restarts_quiet_time = true};
}

PosFrame autogas_frame(std::string_view message) {
  PosFrame frame = enclose(message);
  if (message.size() > 1) frame.push_back(xor_of(message));
  return frame;
}

std::optional<PosPrice> decode_autogas_price(const PosPacket& packet, data3_s style) {
  const auto sign_number = two_digits(packet, 0);
  const auto characters = packet.text(price_at, price_characters);
  if (packet.size() != price_message_size || !sign_number || packet[command_at] != set_price ||
      packet.text(data_at, 2) != "00" || !pack_price(characters, style)) {
    return std::nullopt;
  }
  if (characters.back() != '0') {
    force_tenths(style);
  } else if (has_tenths_byte(style.layout)) {
    style.digits[2] = '0';
  } else {
    style.digits[1] |= empty_digit;
  }
  return PosPrice{.price = style,
                  .line = *sign_number,
                  .grade = packet[grade_at],
                  .service_type = packet[service_type_at],
                  .price_type = packet[price_type_at]};
}

void POSInterface::POSRxIntAutoGas(std::uint8_t byte) {
  receive([&] {
    FramerResult result = receiver_.autogas.feed(byte);
    if (result.packet && !AutoGasValidSignNum(*result.packet)) {
      result.packet.reset();
      result.reply = autogas_frame(unknown_sign);
    }
    return result;
  });
}

bool POSInterface::AutoGasValidSignNum(const PosPacket& packet) const {
  return line_of_sign(packet, config).has_value();
}

void POSInterface::DoAutoGasTx(std::string_view message) { pos_packet_tx(autogas_frame(message)); }

bool POSInterface::UpdateAutoGasPriceData(const PosPacket& packet) {
  if (!update_price_data(decode_autogas_price, packet)) return false;
  DoAutoGasTx(price_answer(packet, price_accepted));
  return true;
}

void POSInterface::ProcessAutoGasPacket(const PosPacket& packet, const data3_s* currentPrices) {
  switch (packet[command_at]) {
    case version:
      return DoAutoGasTx(answer_head(packet) + sign_ready + "KR520 V" + version_major_ + '.' +
                         version_minor_);
    case enquiry:
      return DoAutoGasTx(answer_head(packet) + sign_ready);
    case set_price:
      return DoAutoGasTx(price_answer(packet, price_refused));
    case status:
      return answer_autogas_status(packet, currentPrices);
    default:
      return DoAutoGasTx(unknown_command);
  }
}

void POSInterface::answer_autogas_status(const PosPacket& packet, const data3_s* currentPrices) {
  auto lock = lock_sign_state();
  if (const auto line = line_of_sign(packet, config)) {
    const auto text = line_status(config, *line, currentPrices[*line]);
    config.clear_flags(pos_flag::update_failed);
    lock.unlock();
    DoAutoGasTx(answer_head(packet) + packet.text(data_at, 2) + text);
  } else if (lcd_) {
    lcd_->put1("ERROR - SIGN");
    lcd_->put2("NUMBER INVALID");
  }
}

}  // namespace pv5controller

// Generic, the sign's own protocol: commands and queries in comma-separated text. Every frame is
// answered, and a silent POS is polled.
#include <pv5controller/ops/transmit_op_interface.h>
#include <pv5controller/panel/data_edit.h>
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/price/price.h>
#include <pv5controller/sign_state.h>

#include <algorithm>
#include <numeric>
#include <utility>

#include "protocol_common.h"

namespace pv5controller {

using namespace pos_internal;

namespace {

const std::string accepted{pos_byte::ack};
const std::string not_understood{pos_byte::nak, '1'};
const std::string wrong_check{pos_byte::nak, '2'};
const std::string unknown_product{pos_byte::nak, '3'};

constexpr auto poll_time = 1s;
constexpr unsigned levels_per_intensity_step = 4;

struct NumericField {
  std::uint8_t width;
  std::uint16_t lowest;
  std::uint16_t highest;
};

constexpr std::uint16_t no_product = 9999;
constexpr NumericField line_field{2, 1, mappable_line_count};
constexpr NumericField product_field{4, 1, 9999};
constexpr NumericField mapped_product_field{5, 1, no_product};
constexpr NumericField intensity_field{2, 0, 16};

std::optional<std::uint16_t> number_in(std::string text, const NumericField& field) {
  if (text.size() > field.width) return std::nullopt;
  std::erase(text, ' ');
  if (text.empty() || !std::ranges::all_of(text, is_digit)) return std::nullopt;
  // Five significant digits could wrap round into the range.
  if (text.size() > product_field.width && text.front() != '0') return std::nullopt;
  const auto value = POSInterface::ASCII2Int(text, 10, field.width, 0);
  if (value < field.lowest || value > field.highest) return std::nullopt;
  return value;
}

std::optional<std::uint16_t> only_number(const GenericMessage& message, const NumericField& field) {
  return message.fields.size() == 1 ? number_in(message.fields[0], field) : std::nullopt;
}

// Bit 7 keeps the check byte apart from the control characters.
std::uint8_t check_byte(std::string_view message) {
  return static_cast<std::uint8_t>(-std::accumulate(message.begin(), message.end(), 0) | 0x80);
}

std::optional<std::string> mapping_answer(const GenericMessage& message,
                                          const PosConfig_s& config) {
  const auto line = only_number(message, line_field);
  if (!line) return std::nullopt;
  const std::string answer = accepted + message.fields[0];
  if (config.lineEnabled[*line - 1] == 0) return answer;
  return answer + ',' + POSInterface::Int2ASCII(config.productId[*line - 1]);
}

std::string reported_price(const data3_s& record) {
  std::array<std::uint8_t, 32> text{};
  const std::size_t size = DataEditInterface::WritePriceToBuf(text, to_bytes(record));
  return std::string(text.begin(), text.begin() + size) +
         (record.layout == price_layout::with_tenths ? "9" : "");
}

std::optional<std::string> price_answer(const GenericMessage& message, const PosConfig_s& config,
                                        const data3_s* prices) {
  const auto product = only_number(message, product_field);
  if (!product) return std::nullopt;
  for (std::size_t line = 0; line < price_line_count; ++line) {
    if (config.lineEnabled[line] != 0 && config.productId[line] == *product) {
      return ',' + message.fields[0] + ',' + reported_price(prices[line]);
    }
  }
  return unknown_product;
}

std::string status_answer(const PosConfig_s& config, const SolviConfig_s& dimming) {
  const bool automatic = dimming.dimMode != 0;
  const unsigned level = automatic ? dimming.autoLevel : dimming.manualLevel;
  const unsigned intensity = dimming.levelZero != 0 ? 0 : level / levels_per_intensity_step + 1;
  return accepted + (config.any_flag(pos_flag::update_failed) ? '0' : '1') + ',' +
         sign_state(config) + ',' + (automatic ? 'A' : 'M') + ',' + std::to_string(intensity) +
         ",0";
}

}  // namespace

FramerResult GenericFramer::feed(std::uint8_t byte) {
  if (byte == pos_byte::stx) {
    packet_ = {};
    stage_ = Stage::message;
  } else if (byte != pos_byte::eot) {
    take(byte);
  } else if (const Stage reached = std::exchange(stage_, Stage::idle); reached != Stage::idle) {
    if (reached != Stage::checked) packet_.check_failed = true;
    return {.packet = packet_, .answers_poll = true};
  }
  return {.answers_poll = byte == pos_byte::ack};
}

void GenericFramer::take(std::uint8_t byte) {
  if (stage_ == Stage::idle || packet_.full()) return;
  if (stage_ == Stage::message) {
    packet_.push(byte);
    if (byte == pos_byte::etx) stage_ = Stage::check;
    return;
  }
  if (byte != check_byte(packet_.text(0, packet_.size() - 1))) packet_.check_failed = true;
  stage_ = Stage::checked;
}

PosFrame generic_frame(std::string_view message) {
  message = message.substr(0, longest_answer);
  PosFrame frame = enclose(message);
  frame.push_back(check_byte(message));
  frame.push_back(pos_byte::eot);
  return frame;
}

GenericMessage::GenericMessage(const PosPacket& packet) {
  for (const char character : packet.text(0, packet.size())) {
    if (character == pos_byte::etx) break;
    if (character == ',') {
      fields.emplace_back();
    } else {
      (fields.empty() ? command : fields.back()) += character;
    }
  }
}

std::optional<PosPrice> decode_generic_price(const PosPacket& packet, data3_s style) {
  GenericMessage message(packet);
  if (packet.check_failed || message.command != "!P" || message.fields.size() != 2) {
    return std::nullopt;
  }
  const auto product = number_in(message.fields[0], product_field);
  std::string& characters = message.fields[1];
  std::erase(characters, '.');
  if (!product || characters.empty()) return std::nullopt;
  // Missing decimals are zeros, but a price without any digit is blank in all its places.
  if (std::ranges::none_of(characters, is_digit)) characters.assign(price_characters, ' ');
  style.digits = {};
  if (!pack_price(characters, style)) return std::nullopt;
  force_tenths(style);
  return PosPrice{.price = style, .line = *product};
}

void POSInterface::POSRxIntQuv(std::uint8_t byte) {
  receive([&] { return receiver_.generic.feed(byte); });
}

void POSInterface::DoQuvTx(std::string_view message) { pos_packet_tx(generic_frame(message)); }

bool POSInterface::UpdateQuvPriceData(const PosPacket& packet) {
  return update_price_data(decode_generic_price, packet);
}

void POSInterface::ProcessQuvPacket(const PosPacket& packet, bool price_taken, const Sign& sign) {
  const GenericMessage message(packet);
  const std::string echo = message.command.size() > longest_answer ? "" : message.command;
  if (packet.check_failed) return DoQuvTx(echo + wrong_check);
  if (!price_taken) {
    return DoQuvTx(echo + run_generic_command(message, sign).value_or(not_understood));
  }
  DoQuvTx(echo + (copy_sign_state(priceUpdate.pricesPending) != 0 ? accepted : unknown_product));
}

POSInterface::GenericAnswer POSInterface::run_generic_command(const GenericMessage& message,
                                                              const Sign& sign) {
  if (message.command == "!M") return map_generic_line(message, sign);
  if (message.command == "!B" && message.fields.empty()) return blank_all_lines(sign);
  const auto lock = lock_sign_state();
  if (message.command == "!I" && QuvCmndSetIntensity(message, sign.dimming)) {
    SetDimmingPOSControlled();
    return accepted;
  }
  if (message.command == "?M") return mapping_answer(message, config);
  if (message.command == "?P") return price_answer(message, config, sign.current_prices);
  if (message.command == "?S") return status_answer(config, sign.dimming);
  return std::nullopt;
}

POSInterface::GenericAnswer POSInterface::map_generic_line(const GenericMessage& message,
                                                           const Sign& sign) {
  const auto& fields = message.fields;
  if (fields.empty() || fields.size() > 2) return std::nullopt;
  const auto number = number_in(fields[0], line_field);
  if (!number) return std::nullopt;
  const auto line = static_cast<std::uint8_t>(*number - 1);

  auto lock = lock_sign_state();
  if (fields.size() == 1) {
    config.lineEnabled[line] = 0;
    return accepted;
  }
  const auto product = number_in(fields[1], mapped_product_field);
  if (!product) return std::nullopt;
  if (*product == no_product) return accepted;
  config.lineEnabled[line] = 1;
  config.productId[line] = *product;
  sign.ops.hold_mapping(line);
  lock.unlock();

  sign.ops.sync_front_end_prices(sign.current_prices, sign.new_prices, config, priceUpdate,
                                 offsets.data());
  SetLineMappingPOSControlled(line);
  return accepted;
}

POSInterface::GenericAnswer POSInterface::blank_all_lines(const Sign& sign) {
  const auto lock = lock_sign_state();
  for (std::size_t line = 0; line < price_line_count; ++line) {
    sign.current_prices[line].digits = blank_price_digits;
    // A price that still waits for its update would otherwise light the line up again.
    priceUpdate.linePrices[line].digits = blank_price_digits;
    sign.ops.hold_price(line, sign.current_prices[line]);
  }
  sign.ops.set_op(PosPriceChange);
  return accepted;
}

bool POSInterface::QuvCmndSetIntensity(const GenericMessage& message, SolviConfig_s& dimming) {
  if (message.fields.size() != 2) return false;
  const std::string& mode = message.fields[0];
  const auto intensity = number_in(message.fields[1], intensity_field);
  if (!intensity || (mode != "M" && mode != "A")) return false;
  dimming.dimMode = mode == "A";
  dimming.levelZero = *intensity == 0;
  if (*intensity != 0) {
    dimming.manualLevel = static_cast<std::uint8_t>(*intensity * levels_per_intensity_step - 1);
  }
  dimmingFromPos = true;
  return true;
}

void POSInterface::poll_generic() {
  auto lock = lock_sign_state();
  config.clear_flags(pos_flag::await_lcd);
  if (config.any_flag(pos_flag::pos_answered) || !take_due_poll()) return;
  lock.unlock();
  DoQuvTx(generic_poll);
  lock.lock();
  poll_timer_.set(poll_time);
}

}  // namespace pv5controller

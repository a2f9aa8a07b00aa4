// Allied: the sign signs on and then asks for the price of each of its first five lines in turn.
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/price/price.h>
#include <pv5controller/sign_state.h>

#include <algorithm>
#include <utility>

#include "protocol_common.h"

namespace pv5controller {

using namespace pos_internal;

namespace {

constexpr std::string_view sign_on = " 0014SSC00NAPOSQV00";
constexpr std::string_view sign_on_answer = " 0014SSC  AAPOSQV00";
constexpr std::string_view price_request = " 0010DISQV r";

constexpr std::size_t check_size = 2;
constexpr std::size_t shortest_packet = 12 + check_size;
constexpr std::size_t price_packet_size = 22 + check_size;

constexpr std::size_t length_at = 1;
constexpr std::size_t sender_at = 8;
constexpr std::size_t status_at = 10;
constexpr std::size_t command_at = 11;
constexpr std::size_t grade_at = 14;
constexpr std::size_t service_type_at = 15;
constexpr std::size_t price_type_at = 16;
constexpr std::size_t price_at = 18;

constexpr auto answer_time = 1.5s;
constexpr auto cycle_time = 2s;

struct FletcherSums {
  static constexpr unsigned modulus = 255;

  explicit FletcherSums(std::string_view message) {
    for (const char byte : message) {
      first = (first + static_cast<std::uint8_t>(byte)) % modulus;
      second = (second + first) % modulus;
    }
  }

  /// The two bytes that bring both sums to zero.
  [[nodiscard]] std::string check_bytes() const {
    const unsigned check1 = (first + second) % modulus ^ 0xFF;
    const unsigned check2 = (first + check1) % modulus ^ 0xFF;
    return {static_cast<char>(check1), static_cast<char>(check2)};
  }

  unsigned first = 0;
  unsigned second = 0;
};

bool is_control(std::uint8_t byte) {
  using namespace pos_byte;
  return (byte >= stx && byte <= ack_repeat) || byte == dle || byte == nak;
}

void AlliedSendDLEIfNeeded(std::string& stuffed, char byte) {
  if (is_control(static_cast<std::uint8_t>(byte))) stuffed += pos_byte::dle;
}

// The POS numbers full service and self service the other way round.
std::uint8_t exchange_service_type(std::uint8_t type) {
  if (type == '1') return '2';
  return type == '2' ? '1' : type;
}

bool is_price_message(const PosPacket& packet) {
  return packet.size() == price_packet_size && packet.text(length_at, 4) == "0017" &&
         packet.text(command_at, 3) == "r01" &&
         std::ranges::all_of(packet.text(price_at, price_characters), is_digit);
}

std::uint8_t line_after(std::uint8_t line, const LineBytes& enabled) {
  if (line == allied_cycle_end) return line;
  line = line > allied_cycle_end ? 0 : line + 1;
  while (line < allied_cycle_end && enabled[line] == 0) ++line;
  return line;
}

}  // namespace

FramerResult AlliedFramer::feed(std::uint8_t byte) {
  if (std::exchange(escaped_, false) || !is_control(byte)) {
    packet_.push(byte);
  } else if (byte == pos_byte::dle) {
    escaped_ = true;
  } else if (byte == pos_byte::stx) {
    packet_ = {};
    open_ = true;
  } else if (byte == pos_byte::etx) {
    return end_frame();
  } else if (byte == pos_byte::enq) {
    return {.reply = {pos_byte::enq}};
  }
  return {};
}

// A damaged frame is acknowledged too; its price is asked for again in the next cycle.
FramerResult AlliedFramer::end_frame() {
  const std::uint8_t sequence = packet_[0];
  const bool repeated = sequence != ' ' && sequence == last_sequence_;
  FramerResult result{.reply = {repeated ? pos_byte::ack_repeat : pos_byte::ack}};
  const FletcherSums sums(packet_.text(0, packet_.size()));
  if (std::exchange(open_, false) && sums.first == 0 && sums.second == 0) {
    last_sequence_ = sequence;
    result.packet = packet_;
  }
  return result;
}

PosFrame allied_frame(std::string_view message) {
  std::string stuffed;
  for (const char byte : std::string(message) + FletcherSums(message).check_bytes()) {
    AlliedSendDLEIfNeeded(stuffed, byte);
    stuffed += byte;
  }
  return enclose(stuffed);
}

std::optional<PosPrice> decode_allied_price(const PosPacket& packet, data3_s style) {
  if (!is_price_message(packet)) return std::nullopt;
  if (!pack_price(packet.text(price_at, price_characters), style)) return std::nullopt;
  blank_when_zero(style);
  if (!Price(style).blank()) style.digits[2] = '9';
  return PosPrice{.price = style,
                  .grade = packet[grade_at],
                  .service_type = exchange_service_type(packet[service_type_at]),
                  .price_type = packet[price_type_at]};
}

void POSInterface::POSRxIntAllied(std::uint8_t byte) {
  receive([&] { return receiver_.allied.feed(byte); });
}

void POSInterface::DoAlliedTx(std::string_view message) { pos_packet_tx(allied_frame(message)); }

bool POSInterface::UpdateAlliedPriceData(const PosPacket& packet) {
  return update_price_data(decode_allied_price, packet);
}

void POSInterface::ProcessAlliedPacket(const PosPacket& packet) {
  if (packet.size() < shortest_packet || packet[status_at] != ' ') return;
  if (packet[command_at] == 'A') {
    DoAlliedTx(std::string(sign_on_answer).replace(sender_at, 2, packet.text(sender_at, 2)));
    return;
  }
  std::string unsupported = packet.text(0, packet.size() - check_size);
  unsupported[status_at] = 'U';
  DoAlliedTx(unsupported);
}

void POSInterface::AlliedSignOn() {
  if (copy_sign_state(config.posType) == pos_type::allied) DoAlliedTx(sign_on);
}

bool POSInterface::RequestAlliedPrices(std::uint8_t line) {
  const PosConfig_s setup = copy_sign_state(config);
  if (line >= allied_cycle_end || setup.lineEnabled[line] == 0) return false;
  std::string request(price_request);
  request += static_cast<char>(setup.grade[line]);
  request += static_cast<char>(exchange_service_type(setup.serviceType[line]));
  request += static_cast<char>(setup.priceType[line]);
  DoAlliedTx(request);
  return true;
}

std::optional<std::uint8_t> POSInterface::next_allied_line() {
  const auto lock = lock_sign_state();
  if (config.any_flag(pos_flag::await_lcd) || !take_due_poll()) return std::nullopt;
  config.pollLine = line_after(config.pollLine, config.lineEnabled);
  if (config.pollLine != allied_cycle_end) {
    const bool is_last = line_after(config.pollLine, config.lineEnabled) == allied_cycle_end;
    if (is_last) config.set_flags(pos_flag::send_update);
    return config.pollLine;
  }
  config.set_flags(pos_flag::poll_now);
  if (cycle_timer_.isExpired()) {
    config.pollLine = allied_cycle_start;
    cycle_timer_.set(cycle_time);
  }
  return std::nullopt;
}

void POSInterface::poll_allied() {
  const auto line = next_allied_line();
  if (!line || !RequestAlliedPrices(*line)) return;
  const auto lock = lock_sign_state();
  poll_timer_.set(answer_time);
  if (*line == 0) cycle_timer_.set(cycle_time);
}

}  // namespace pv5controller

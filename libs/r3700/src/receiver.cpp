#include <r3700/receiver.h>

#include <utility>

namespace r3700 {
namespace {

using Expecting = RxState::Expecting;

RxResult restart(RxState& rx, RxResult result) {
  rx = {};
  return result;
}

RxResult take_header_byte(std::uint8_t byte, RxState& rx, Expecting next) {
  rx.header_sum -= byte;
  rx.state = next;
  return RxResult::taken;
}

RxResult take_header_checksum(std::uint8_t byte, RxState& rx) {
  if (byte != rx.header_sum) return restart(rx, RxResult::checksum_error);
  if (rx.count == 0) return restart(rx, RxResult::complete);
  rx.state = Expecting::payload;
  return RxResult::taken;
}

RxResult take_payload_byte(std::uint8_t byte, RxState& rx) {
  rx.payload_sum -= byte;
  if (++rx.index == rx.count) rx.state = Expecting::payload_checksum;
  return RxResult::taken;
}

r3700_packet rebuild(std::string_view frame) {
  std::string_view payload = frame.substr(r3700_packet::header_size);
  if (!payload.empty()) payload.remove_suffix(1);  // the checksum
  return {frame, std::make_shared<generic_payload>(payload)};
}

}  // namespace

RxResult r3700RxInt_PV5(std::uint8_t byte, RxState& rx) {
  switch (rx.state) {
    case Expecting::sync1:
      if (byte != r3700_packet::sync1) return restart(rx, RxResult::sync_error);
      return take_header_byte(byte, rx, Expecting::sync2);
    case Expecting::sync2:
      if (byte != r3700_packet::sync2) return restart(rx, RxResult::sync_error);
      return take_header_byte(byte, rx, Expecting::address);
    case Expecting::address:
      return take_header_byte(byte, rx, Expecting::count);
    case Expecting::count:
      rx.count = byte;
      return take_header_byte(byte, rx, Expecting::tag);
    case Expecting::tag:
      return take_header_byte(byte, rx, Expecting::header_checksum);
    case Expecting::header_checksum:
      return take_header_checksum(byte, rx);
    case Expecting::payload:
      return take_payload_byte(byte, rx);
    case Expecting::payload_checksum:
      return restart(rx, byte == rx.payload_sum ? RxResult::complete : RxResult::checksum_error);
  }
  return restart(rx, RxResult::taken);
}

std::optional<r3700_packet> PacketReceiver::feed(std::uint8_t byte) {
  append(frame_, byte);
  const RxResult result = r3700RxInt_PV5(byte, rx_);
  if (result == RxResult::taken) return std::nullopt;

  const std::string frame = std::exchange(frame_, {});
  if (result != RxResult::complete) return std::nullopt;
  return rebuild(frame);
}

}  // namespace r3700

#include <pv5controller/modules/legacy_receiver.h>
#include <pv5controller/modules/result_codes.h>
#include <r3700/packet.h>

#include "modules/driver_protocol.h"

namespace pv5controller {

std::uint8_t LegacyResponse::code_for(std::uint8_t command) const {
  constexpr std::size_t status_result_offset = 81;
  if (payload[0] == driver_command::extended) {
    return payload[1] == command ? payload[2] : legacy_code::wrong_reply;
  }
  if (payload[0] != command) return legacy_code::wrong_reply;
  if (kind() == legacy_kind::refusal) return legacy_code::refused;
  if (command == driver_command::self_test) return legacy_code::ok;
  return payload[command == driver_command::get_status ? status_result_offset : 1];
}

void LegacyReceiver::feed(std::uint8_t byte) {
  using Packet = r3700::r3700_packet;
  switch (state_) {
    case State::first_sync:
      if (byte == Packet::sync1) take(byte, State::second_sync);
      return;
    case State::second_sync:
      if (byte == Packet::sync2) return take(byte, State::address);
      if (byte != Packet::sync1) reset();
      return;
    case State::address:
      frame_ = {.address = byte};
      return take(byte, State::length);
    case State::length:
      if (byte > LegacyResponse::capacity) return fail(legacy_code::frame_too_long);
      frame_.length = byte;
      return take(byte, State::tag);
    case State::tag:
      frame_.tag = byte;
      return take(byte, State::header_checksum);
    case State::header_checksum:
      if (byte != checksum_) return fail(legacy_code::bad_checksum);
      return take(byte, State::payload);
    case State::payload:
      return feed_payload(byte);
  }
}

void LegacyReceiver::feed_payload(std::uint8_t byte) {
  if (position_ < frame_.length) {
    frame_.payload[position_++] = byte;
    return take(byte, State::payload);
  }
  if (byte != checksum_) return fail(legacy_code::bad_checksum);
  response_ = frame_;
  held_ = true;
  error_ = 0;
  reset();
}

void LegacyReceiver::take(std::uint8_t byte, State next) {
  checksum_ -= byte;
  state_ = next;
}

void LegacyReceiver::fail(std::uint8_t error) {
  error_ = error;
  reset();
}

void LegacyReceiver::reset() {
  state_ = State::first_sync;
  checksum_ = 0;
  position_ = 0;
}

void LegacyReceiver::enable() {
  reset();
  error_ = 0;
  held_ = false;
}

}  // namespace pv5controller

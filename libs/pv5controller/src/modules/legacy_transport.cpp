// Exchanges with earlier-generation drivers.
#include <marrowby/bytes.h>
#include <pv5controller/clock.h>
#include <pv5controller/log/log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <r3700/payload.h>

#include <stdexcept>

#include "modules/driver_protocol.h"
#include "modules/timing.h"

namespace pv5controller {
namespace {

constexpr auto query_timeout = 1s;
constexpr auto command_timeout = 2s;
constexpr auto further_answer_timeout = 1500ms;  // after an answer to another command
// A driver that keeps answering something else must not hold the line for ever.
constexpr int other_answers_per_attempt = 4;
constexpr auto legacy_drain_limit = 400ms;
constexpr int command_attempts = 4;
constexpr int keston_queries = 4;

constexpr std::uint8_t sequence_mask = 0xF0;
constexpr std::uint8_t sequence_step = 0x10;
constexpr std::uint8_t first_group_address = 240;

std::string with_checksum(const std::string& bytes) {
  return marrowby::pack(bytes, r3700::checksum(bytes));
}

std::string encode(const R3700TxStruct& frame) {
  using Packet = r3700::r3700_packet;
  if (frame.data.size() > r3700::max_payload_size) throw std::length_error("legacy frame too long");
  const auto length = static_cast<std::uint8_t>(frame.data.size());
  std::string bytes =
      with_checksum(marrowby::pack(Packet::sync1, Packet::sync2, frame.address, length, frame.tag));
  if (length > 0) bytes += with_checksum({frame.data.begin(), frame.data.end()});
  return bytes;
}

std::uint8_t command_in(R3700Manager::Bytes data) {
  if (data.empty()) return 0;
  return data[0] == driver_command::extended && data.size() > 1 ? data[1] : data[0];
}

std::uint8_t query_code(const LegacyResponse& response) {
  const auto kind = response.payload[0];
  const bool known = kind == driver_kind::thin || kind == driver_kind::keston;
  return known ? legacy_code::ok : legacy_code::wrong_reply;
}

}  // namespace

void R3700Manager::EnqueueSolviTx(const R3700TxStruct& frame, comm_option& port) {
  if (!serial_comm_) return nusa::log_error("Serial communication interface not set");
  flush(port);
  sleep_for(settle_time);
  transmit(port, encode(frame), legacy_drain_limit);
}

void R3700Manager::StartR3700Tx(Bytes data, std::uint8_t address, bool query, comm_option& port) {
  legacy_rx_guard = legacy_rx_guard_start;
  legacy_tx_.data.assign(data.begin(), data.end());
  legacy_tx_.address = address;
  legacy_tx_.tag = query ? legacy_kind::query : legacy_tx_.tag & sequence_mask;
  EnqueueSolviTx(legacy_tx_, port);
}

void R3700Manager::R3700SerialRxInt(std::uint8_t byte) {
  legacy_rx_guard = legacy_rx_guard_start;
  legacy_rx_.feed(byte);
}

void R3700Manager::read_PV3_bytes(comm_option& port) {
  receive(port, [this](Bytes bytes) {
    for (const std::uint8_t byte : bytes) R3700SerialRxInt(byte);
    // After a garbled or over-long frame the rest of the wait is better spent on the next attempt.
    return legacy_rx_.holds_response() || legacy_rx_.error() != 0;
  });
}

bool R3700Manager::R3700CmdRespReceived(std::uint8_t address) const {
  return legacy_rx_.holds_response() && legacy_rx_.response().address == address;
}

std::uint8_t R3700Manager::ReturnR3700RespError(std::uint8_t command) {
  legacy_rx_.release();
  return legacy_rx_.response().code_for(command);
}

// One attempt. True when the driver at the address has answered.
bool R3700Manager::ask_driver(Bytes data, std::uint8_t address, bool query, comm_option& port) {
  legacy_rx_.enable();
  StartR3700Tx(data, address, query, port);
  port.timer.set(query ? query_timeout : command_timeout);
  read_PV3_bytes(port);
  return R3700CmdRespReceived(address);
}

// The code of an attempt at a command, once `ask_driver` has sent it. An answer to another command
// may be a late one to an earlier message, so the driver is given more time for its own.
std::uint8_t R3700Manager::take_answers(std::uint8_t command, std::uint8_t address,
                                        comm_option& port, std::uint8_t code) {
  for (int heard = 1; R3700CmdRespReceived(address); ++heard) {
    code = ReturnR3700RespError(command);
    if (code != legacy_code::wrong_reply) return code;
    if (heard == other_answers_per_attempt) return legacy_code::no_reply;
    port.timer.set(further_answer_timeout);
    read_PV3_bytes(port);
  }
  // A garbled reply says less than the previous one did, but silence is news.
  return legacy_rx_.error() == legacy_code::bad_checksum ? code : legacy_code::no_reply;
}

std::uint8_t R3700Manager::DoBidirectionalR3700Tx(Bytes data, std::uint8_t address,
                                                  comm_option& port, bool query) {
  const LegacyLock lock(legacy_mutex_);
  int attempts_left = query ? 1 : command_attempts;
  std::uint8_t code = legacy_code::no_reply;
  do {
    if (ask_driver(data, address, query, port) && query) {
      code = query_code(legacy_rx_.response());
    } else {
      code = take_answers(command_in(data), address, port, code);
    }
  } while (code != legacy_code::ok && --attempts_left > 0 && !stop_requested());
  legacy_tx_.tag += sequence_step;
  return code;
}

std::uint8_t R3700Manager::DoR3700CmndTx(comm_option& port, Bytes data, std::uint8_t address) {
  const LegacyLock lock(legacy_mutex_);
  if (address == legacy_broadcast_address) {
    StartR3700Tx(data, address, false, port);
    return legacy_code::ok;
  }
  const auto code = DoBidirectionalR3700Tx(data, address, port, false);
  return code != legacy_code::ok && port.is_radio() ? code | legacy_code::over_radio : code;
}

bool R3700Manager::IdentifyThinDriverAddress(comm_option& port, std::uint8_t address) {
  const LegacyLock lock(legacy_mutex_);
  const auto& response = legacy_rx_.response();
  return DoBidirectionalR3700Tx({}, address, port, true) == legacy_code::ok &&
         response.length == query_answer_length && response.payload[0] == driver_kind::thin;
}

bool R3700Manager::FindKestonDisplay(comm_option& port, std::uint8_t address) {
  const LegacyLock lock(legacy_mutex_);
  const auto& response = legacy_rx_.response();
  return ask_driver({}, address, true, port) && response.kind() == legacy_kind::query &&
         response.length == query_answer_length && response.payload[0] == driver_kind::keston;
}

std::uint8_t R3700Manager::LookForKestonDisplay(comm_option& port, std::uint8_t address) {
  if (address == 0 || address >= first_group_address) return 1;
  const LegacyLock lock(legacy_mutex_);
  bool found = false;
  for (int asked = 0; asked < keston_queries && !found; ++asked) {
    found = FindKestonDisplay(port, address);
  }
  M2KestonDetected(found);
  return found ? 0 : 1;
}

void R3700Manager::M2KestonDetected(bool found) {
  const LegacyLock lock(legacy_mutex_);
  if (found) legacy_tx_.tag |= sequence_mask;
}

}  // namespace pv5controller

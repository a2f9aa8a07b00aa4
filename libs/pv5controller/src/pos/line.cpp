// The POS port: the monitor loop and the transmit path.
#include <pv5controller/clock.h>
#include <pv5controller/events.h>
#include <pv5controller/log/log.h>
#include <pv5controller/ports/serial_comm.h>
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/sign_state.h>
#include <schema/Nusa.pb.h>
#include <support/strprintf.h>
#include <termios.h>

#include <utility>

#include "protocol_common.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr auto input_timeout = 5000ms;
constexpr auto failure_pause = 250ms;
constexpr auto stop_check_interval = 100ms;
constexpr auto turnaround = 100ms;  // also lets the frame before leave ahead of the discard
constexpr int drain_timeout_ms = 100;
constexpr std::size_t read_size = 256;

constexpr auto traffic_log = nusa::LogDestination::file_and_console;

}  // namespace

void POSInterface::monitor(const std::function<unsigned int()>& stop) {
  nusa::log_debug("Started monitoring POS for transmissions");
  if (serial_ && port.get_fd() >= 0) serial_->flush_buffer(port.get_fd(), TCIFLUSH);
  do {
    try {
      read_bytes();
    } catch (const std::exception& error) {
      nusa::log_error(error.what());
      sleep_unless_stopped(failure_pause);
    }
  } while (stop() == 0 && !stop_requested());
  nusa::log_debug("Stopped monitoring POS for transmissions");
}

void POSInterface::read_bytes() {
  if (!wait_until_packet_taken()) return;
  if (!feed_next_byte()) read_port();
  while (feed_next_byte()) {
  }
}

bool POSInterface::wait_until_packet_taken() {
  auto lock = lock_sign_state();
  follow_pos_type();
  return packet_taken_.wait_for(lock, stop_check_interval, [this] { return !receiver_.packet; });
}

void POSInterface::read_port() {
  if (!serial_ || port.get_fd() < 0) return pause_after_failure();
  const int ready = serial_->wait_for_data(port.get_fd(), input_timeout);
  if (ready == 0 || stop_requested()) return;
  std::array<std::uint8_t, read_size> buffer{};
  const auto count =
      ready < 0 ? -1 : serial_->read_bytes(port.get_fd(), buffer.data(), buffer.size());
  if (count < 1) return pause_after_failure();

  port_failing_ = false;
  const std::span received(buffer.data(), static_cast<std::size_t>(count));
  {
    const auto lock = lock_sign_state();
    receiver_.unfed.assign(received.begin(), received.end());
  }
  nusa::log_debug("RX POS Data: " + publish_traffic(received, false), traffic_log);
  log_next_poll_ = true;
}

void POSInterface::pause_after_failure() {
  if (!std::exchange(port_failing_, true)) nusa::log_error("Error in waiting");
  sleep_unless_stopped(failure_pause);
}

bool POSInterface::feed_next_byte() {
  auto lock = lock_sign_state();
  follow_pos_type();
  if (receiver_.packet || receiver_.unfed.empty()) return false;
  const std::uint8_t byte = receiver_.unfed.front();
  receiver_.unfed.pop_front();
  const RxHandler handler = config.posType == pos_type::manual ? nullptr : rx_func_;
  lock.unlock();
  if (handler) handler(byte);
  return true;
}

void POSInterface::receive(const std::function<FramerResult()>& feed) {
  auto lock = lock_sign_state();
  follow_pos_type();
  const std::uint8_t type = receiver_.pos_type;
  const FramerResult result = feed();
  if (result.restarts_quiet_time) quiet_timer_.set(pos_internal::quiet_time);
  if (result.answers_poll) config.set_flags(pos_flag::pos_answered);
  // The reply goes first, or the front panel's answer to the packet could overtake it.
  if (!result.reply.empty()) {
    lock.unlock();
    pos_packet_tx(result.reply);
    lock.lock();
  }
  if (result.packet && receiver_.pos_type == type) receiver_.packet = result.packet;
}

void POSInterface::POSRxIntWebAPI(std::uint8_t /*byte*/) {}

void POSInterface::pos_packet_tx(const PosFrame& frame) {
  if (!serial_ || port.get_fd() < 0) return;
  const std::lock_guard lock(transmit_mutex_);
  sleep_for(turnaround);
  serial_->flush_buffer(port.get_fd(), TCOFLUSH);
  serial_->write_bytes(port.get_fd(), frame.data(), frame.size());
  serial_->wait_for_tx_empty(port, drain_timeout_ms);

  const std::string text = "TX POS Data: " + publish_traffic(frame, true);
  // A POS that stays silent would otherwise fill the log with a poll a second.
  const bool is_poll = frame == generic_frame(pos_internal::generic_poll);
  if (log_next_poll_.exchange(false) || !is_poll) nusa::log_debug(text, traffic_log);
}

void POSInterface::pos_tx_byte_and_wait_for_tx_complete(std::uint8_t byte) {
  pos_packet_tx({byte});
}

// Returns the bytes as they are logged.
std::string POSInterface::publish_traffic(std::span<const std::uint8_t> bytes, bool transmit) {
  std::string text;
  nusa::POSDataMsg message;
  message.set_transmit(transmit);
  for (const std::uint8_t byte : bytes) {
    message.set_data(byte);
    publish_event(publisher_, topic::pos_data, message);
    text += strprintf("<0x%x>", byte);
  }
  return text;
}

}  // namespace pv5controller

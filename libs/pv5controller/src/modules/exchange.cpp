// Sending a packet, reading its reply and trying again.
#include <marrowby/bytes.h>
#include <pv5controller/clock.h>
#include <pv5controller/log/log.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/ports/line.h>
#include <pv5controller/ports/serial_comm.h>
#include <r3700/receiver.h>
#include <support/strprintf.h>
#include <tansy/text.h>
#include <termios.h>

#include <array>
#include <utility>

#include "modules/module_link.h"

namespace pv5controller {
namespace {

using nusa::LogDestination;
using tansy::TraceLevel;

constexpr auto poll_interval = 10ms;

// Modules answer some commands with this one, whatever was sent.
constexpr std::uint8_t general_acknowledgement = 7;

// The second byte of a reply that echoes a block number.
constexpr std::uint8_t block_echo = 3;
constexpr std::size_t block_number_offset = 4;

std::uint8_t command_of(const r3700::r3700_packet& packet) {
  return static_cast<std::uint8_t>(packet.payload->get_command());
}

void log_detail(const std::string& text, const comm_option& port,
                std::source_location where = std::source_location::current()) {
  nusa::pv5_log(TraceLevel::verbose, text, port, nusa::current_network, LogDestination::file,
                where);
}

bool confirms_block(const r3700::r3700_packet& reply, std::uint16_t block_number) {
  if (reply.payload->get_subcommand() != block_echo) return true;
  const std::string bytes = reply.payload->serialize();
  return bytes.size() > block_number_offset &&
         bytes.substr(block_number_offset).starts_with(marrowby::pack(block_number));
}

}  // namespace

void R3700Manager::flush(const comm_option& port) {
  if (serial_comm_) serial_comm_->flush_buffer(port.get_fd(), TCIOFLUSH);
}

int R3700Manager::transmit(comm_option& port, std::string_view bytes,
                           std::chrono::milliseconds limit) {
  if (!serial_comm_) return -1;
  if (gpio_interface_) set_transmit_state(port, true, *gpio_interface_);
  const auto written = serial_comm_->write_bytes(
      port.get_fd(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (written > 0) serial_comm_->wait_for_tx_empty(port, static_cast<int>(limit.count()));
  if (gpio_interface_) set_transmit_state(port, false, *gpio_interface_);
  return static_cast<int>(written);
}

// Hands what arrives to `take`, until that returns true or the port's time-out expires.
void R3700Manager::receive(comm_option& port, const std::function<bool(Bytes)>& take) {
  if (!serial_comm_ || port.get_fd() < 0) return;
  std::array<std::uint8_t, 256> buffer;
  bool error_logged = false;
  do {
    const int ready = serial_comm_->wait_for_data(port.get_fd(), poll_interval);
    const auto count =
        ready > 0 ? serial_comm_->read_bytes(port.get_fd(), buffer.data(), buffer.size()) : 0;
    if (count > 0) {
      if (take(Bytes(buffer).first(count))) return;
    } else if (ready == 0) {
      if (keybd_interface_) keybd_interface_->get_key();
    } else {
      if (ready < 0 && !std::exchange(error_logged, true)) {
        nusa::pv5_log(TraceLevel::error, "Error in waiting", port);
      }
      // A device that has gone fails at once, again and again.
      sleep_for(poll_interval);
    }
  } while (!port.timer.isExpired() && !stop_requested());
  log_detail("Read timed out...", port);
}

int R3700Manager::send_r3700_message(comm_option& port, const r3700::r3700_packet& packet,
                                     Seconds timeout) {
  const std::string bytes = packet.serialize();
  const int written = transmit(port, bytes, drain_limit(bytes.size()));
  port.timer.set(timeout);
  return written;
}

r3700::r3700_packet R3700Manager::read_PV5_bytes(comm_option& port) {
  r3700::PacketReceiver receiver;
  std::optional<r3700::r3700_packet> reply;
  receive(port, [&](Bytes bytes) {
    for (const std::uint8_t byte : bytes) {
      reply = receiver.feed(byte);
      if (reply) return true;
    }
    return false;
  });
  port.timer.clear();
  return reply.value_or(no_packet());
}

std::uint8_t R3700Manager::check_PV5_ack(std::uint8_t command, const r3700::r3700_packet& reply,
                                         const comm_option& port) {
  if (!reply.payload) {
    log_detail(strprintf("No valid response to cmd 0x%02x", command), port);
    return exchange_code::no_reply;
  }
  const auto answered = command_of(reply);
  const auto tag = reply.get_tag_cmd();
  if ((tag & r3700::tag_ack) && (answered == command || answered == general_acknowledgement)) {
    return exchange_code::ok;
  }
  if (answered == command) {
    const bool refused = tag & r3700::tag_nack;
    log_detail(refused ? "Proper command NACKed" : "No ACK/NACK", port);
    return refused ? exchange_code::refused : exchange_code::undecided;
  }
  if (answered == 0) {
    log_detail("Received unsupported command response", port);
    return exchange_code::unsupported;
  }
  log_detail(tansy::cat("Response from wrong command (", command, " vs ", answered, ")"), port);
  return exchange_code::wrong_reply;
}

std::uint8_t R3700Manager::exchange(comm_option& port, const r3700::r3700_packet& packet,
                                    Seconds timeout, std::uint8_t retries,
                                    const ReplyCheck& check) {
  if (!serial_comm_) {
    nusa::pv5_log(TraceLevel::error, "Serial Comm not initialized, unable to send config", port);
    return exchange_code::no_serial_interface;
  }
  if (retries == send_only) {
    send_r3700_message(port, packet, timeout);
    return exchange_code::ok;
  }
  int attempts_left = port.is_radio() ? retries : 1;
  std::uint8_t code = exchange_code::no_reply;
  do {
    flush(port);
    send_r3700_message(port, packet, timeout);
    code = check(read_PV5_bytes(port));
    if (code == exchange_code::ok) return code;
  } while (--attempts_left > 0 && !stop_requested());

  nusa::pv5_log(TraceLevel::debug, strprintf("No Response to Command: 0x%x", command_of(packet)),
                port, nusa::current_network, LogDestination::console);
  return code;
}

std::uint8_t R3700Manager::pv5_service_tx_w_retries(comm_option& port,
                                                    const r3700::r3700_packet& packet,
                                                    Seconds timeout, std::uint8_t retries,
                                                    r3700::r3700_packet* reply,
                                                    const std::function<void()>& on_no_ack) {
  return exchange(port, packet, timeout, retries, [&](const r3700::r3700_packet& received) {
    if (reply) *reply = received;
    const auto code = check_PV5_ack(command_of(packet), received, port);
    if (code != exchange_code::ok && on_no_ack) on_no_ack();
    return code;
  });
}

std::uint8_t R3700Manager::pv5_service_tx_w_retries_file_transfer(
    comm_option& port, const r3700::r3700_packet& packet, Seconds timeout, std::uint8_t retries,
    std::uint16_t block_number, r3700::r3700_packet* reply) {
  return exchange(port, packet, timeout, retries, [&](const r3700::r3700_packet& received) {
    if (reply) *reply = received;
    const auto code = check_PV5_ack(command_of(packet), received, port);
    if (code != exchange_code::ok) return code;
    return confirms_block(received, block_number) ? code : exchange_code::wrong_reply;
  });
}

}  // namespace pv5controller

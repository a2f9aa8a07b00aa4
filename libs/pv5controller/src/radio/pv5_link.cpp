// The exchanges with a modem: replies, command mode and the fixed commands.
#include <pv5controller/clock.h>
#include <pv5controller/log/log.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/ports/line.h>
#include <pv5controller/radio/pv5_radio.h>
#include <schema/Network.pb.h>
#include <tansy/text.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "ports/transceiver.h"
#include "radio/at_table.h"
#include "radio/driver.h"
#include "radio/modem_replies.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t long_reply_capacity = 1024;
constexpr std::size_t short_reply_capacity = 256;
constexpr auto flush_wait = 100ms;
constexpr auto speed_change_pause = 2s;

// No operation asks for the checksum, and none has been taken from a configured modem yet.
constexpr std::string_view expected_checksum = "0000";

void log_server_event(const comm_option& port, std::string_view event) {
  nusa::log_info(tansy::cat("Server on ", port.get_port_num_plaintext(), ": ", event));
}

/// The length of a discovery's reply, once all of it is there.
std::optional<std::size_t> finished_discovery(const comm_option& port, std::string_view reply) {
  constexpr std::string_view end_marker = "\r\r\r";
  if (reply.starts_with('\r')) {
    log_server_event(port, "Network discovery completed - no radios found");
    return 1;
  }
  const std::size_t marker = reply.find(end_marker);
  if (marker == reply.npos) return std::nullopt;
  log_server_event(port, "Network discovery completed - end marker detected");
  return marker + end_marker.size();
}

}  // namespace

int PV5RadioInterface::open_radio_UART(comm_option& port, speed_t speed) {
  return initPort(port.get_fd(), speed, 0, 1, false);
}

int PV5RadioInterface::digi_flush_rx_buffer(int fd) {
  const int ready = wait_to_receive(fd, flush_wait);
  std::array<char, short_reply_capacity> scratch;
  return ready > 0 ? read_Digi_radio_bytes(fd, scratch, 0) : ready;
}

int PV5RadioInterface::read_Digi_radio_bytes(int fd, std::span<char> buffer, std::size_t offset) {
  std::array<char, long_reply_capacity> received;
  const auto count = static_cast<int>(::read(fd, received.data(), received.size()));
  if (count <= 0) return count;

  const std::span room = buffer.subspan(std::min(offset, buffer.size()));
  const int kept = std::min(count, static_cast<int>(room.size()));
  std::copy_n(received.begin(), kept, room.begin());
  return kept == count ? count : -1;
}

int PV5RadioInterface::await_reply_bytes(int fd, std::span<char> reply, std::size_t collected) {
  if (keybd_interface_) keybd_interface_->get_key();
  const int ready = wait_to_receive(fd, radio_poll_interval);
  if (ready == 0) return 0;
  const int count = ready > 0 ? read_Digi_radio_bytes(fd, reply, collected) : -1;
  if (count > 0) return count;
  // A port that has gone fails at once, and would have us spin until the time is up.
  sleep_for(radio_poll_interval);
  return 0;
}

int PV5RadioInterface::write_to_radio_and_get_response(comm_option& port, std::string_view command,
                                                       std::span<char> reply, int max_lines,
                                                       std::chrono::milliseconds timeout) {
  if (port.get_fd() < 0) return 0;
  transmit(port, std::as_bytes(std::span(command)), gpio_interface_.get());
  port.timer.set(timeout);

  std::string_view collected;
  while (std::ranges::count(collected, '\r') < max_lines && !port.timer.isExpired() &&
         !stop_requested()) {
    const int count = await_reply_bytes(port.get_fd(), reply, collected.size());
    collected = {reply.data(), collected.size() + count};
    if (command != discovery_command) continue;
    if (const auto length = finished_discovery(port, collected)) return static_cast<int>(*length);
  }
  return static_cast<int>(collected.size());
}

std::string PV5RadioInterface::ask(comm_option& port, std::string_view command,
                                   std::size_t capacity, int max_lines,
                                   std::chrono::milliseconds timeout) {
  std::string reply(capacity, '\0');
  reply.resize(write_to_radio_and_get_response(port, command, reply, max_lines, timeout));
  return reply;
}

bool PV5RadioInterface::escape_is_answered(comm_option& port) {
  return is_ok(ask(port, "+++", short_reply_capacity));
}

bool PV5RadioInterface::escape_is_answered_after_pause(comm_option& port) {
  sleep_for(escape_guard_time);
  digi_flush_rx_buffer(port.get_fd());
  return escape_is_answered(port);
}

bool PV5RadioInterface::try_command_mode(comm_option& port) {
  open_radio_UART(port, B19200);
  if (escape_is_answered_after_pause(port)) return true;
  if (escape_is_answered_after_pause(port)) {
    nusa::log_info("In command mode after usleep, 19200 baud");
    return true;
  }
  // A modem leaves the factory at this speed.
  open_radio_UART(port, B9600);
  sleep_unless_stopped(speed_change_pause);
  return escape_is_answered(port);
}

int PV5RadioInterface::enter_command_mode_digi_SX(comm_option& port) {
  if (try_command_mode(port)) {
    log_status_change(port.get_mods_configured_uuid(), nusa::ok);
    return 0;
  }
  log_server_event(port, "Error entering command mode");
  open_radio_UART(port, B19200);
  log_status_change(port.get_mods_configured_uuid(), nusa::comm_error);
  return -1;
}

int PV5RadioInterface::digi_radio_send_AT_command(comm_option& port, std::string_view command) {
  return is_ok(ask(port, command, long_reply_capacity)) ? 0 : -1;
}

int PV5RadioInterface::send_AT_command(comm_option& port, AtCommand command) {
  digi_flush_rx_buffer(port.get_fd());
  const AtRow* const row = find_at_row(command);
  if (!row) return no_such_command;
  const std::string reply = ask(port, row->text, long_reply_capacity, row->max_lines, row->timeout);
  if (reply.find_first_not_of('\0') == reply.npos) log_server_event(port, "No response error");
  return interpret_reply(command, reply);
}

int PV5RadioInterface::send_AT_command_with_retries(comm_option& port, AtCommand command) {
  return std::max(send_AT_command(port, command), -1);
}

int PV5RadioInterface::interpret_reply(AtCommand command, std::string_view reply) {
  switch (command) {
    case AtCommand::configuration_checksum:
      return reply.starts_with(expected_checksum) ? 1 : -1;
    case AtCommand::signal_strength:
      return parse_signal_strength(reply);
    case AtCommand::sample_inputs:
      return parse_hex_switch(reply);
    case AtCommand::discover:
      set_discovered_radios(parse_discovery(reply));
      return 0;
    case AtCommand::serial_high:
      return store_address_half(source_addr_high_, reply);
    case AtCommand::serial_low:
      return store_address_half(source_addr_low_, reply);
    case AtCommand::energy_detect:
      return 0;
    default:
      return is_ok(reply) ? 0 : -1;
  }
}

}  // namespace pv5controller

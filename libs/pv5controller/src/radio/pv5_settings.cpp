// A modem's channel, network id and name, and our standard settings.
#include <pv5controller/radio/pv5_radio.h>
#include <pv5controller/util/utilities.h>
#include <schema/Nusa.pb.h>
#include <support/strprintf.h>
#include <tansy/text.h>

#include <algorithm>

#include "radio/modem_replies.h"

namespace pv5controller {
namespace {

using enum AtCommand;

constexpr AtCommand standard_settings[] = {restore_defaults,
                                           speed_19200,
                                           no_parity,
                                           one_stop_bit,
                                           default_channel,
                                           default_network_id,
                                           radio_data_rate,
                                           power_level,
                                           unicast_retries,
                                           default_name,
                                           command_mode_timeout,
                                           transparent_mode,
                                           guard_time,
                                           broadcast_high,
                                           broadcast_low,
                                           transmit_options,
                                           broadcast_repeats,
                                           routing_mode,
                                           dio15_high,
                                           dio3_high,
                                           dio5_high,
                                           dio9_high,
                                           dio4_high};

constexpr int last_channel = 9;
constexpr int last_network_id = 0x7FFF;
constexpr std::size_t max_name_size = 20;

constexpr std::size_t number_reply_capacity = 6;
constexpr std::size_t name_reply_capacity = 26;

bool ends_a_command(unsigned char character) {
  return character == ',' || character < ' ' || character == 0x7F;
}

/// The length of the longest start of the text that ends with a whole UTF-8 character and has at
/// most `limit` bytes.
std::size_t whole_characters_within(std::string_view text, std::size_t limit) {
  constexpr auto is_continuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
  std::size_t size = std::min(limit, text.size());
  while (size > 0 && size < text.size() && is_continuation(text[size])) --size;
  return size;
}

// One bad byte in a text field would make the whole message unparsable.
std::string with_bad_bytes_marked(std::string text) {
  for (std::size_t position = 0; position < text.size();) {
    const std::size_t size = character_size(std::string_view(text).substr(position));
    if (size == 0) text[position] = '?';
    position += size;
  }
  return text;
}

}  // namespace

std::optional<std::string_view> radio_name_fault(std::string_view name) {
  // All of the name is checked, not only the part that a modem keeps, since not every road cuts
  // it at the same place.
  const std::string whole = tansy::trim_right(name, "\r");
  // "ATNI" alone would read the name instead of setting it.
  if (whole.empty()) return "a radio name cannot be empty";
  if (std::ranges::any_of(whole, ends_a_command)) {
    return "a radio name cannot hold a comma or a control character";
  }
  return std::nullopt;
}

std::optional<std::string> to_radio_name(std::string_view name) {
  if (radio_name_fault(name)) return std::nullopt;
  const std::string whole = tansy::trim_right(name, "\r");
  return whole.substr(0, whole_characters_within(whole, max_name_size));
}

int PV5RadioInterface::config_radio(comm_option& port) {
  port.set_current_dest_addr(unknown_destination);
  int result = 0;
  for (const AtCommand setting : standard_settings) {
    result += send_AT_command_with_retries(port, setting);
  }
  return result;
}

int PV5RadioInterface::set_channel(comm_option& port, int channel) {
  if (channel < 0 || channel > last_channel) return -1;
  return digi_radio_send_AT_command(port, strprintf("ATHP%d\r", channel));
}

int PV5RadioInterface::set_network_ID(comm_option& port, int id) {
  if (id < 0 || id > last_network_id) return -1;
  return digi_radio_send_AT_command(port, strprintf("ATID%04X\r", id));
}

int PV5RadioInterface::set_node_identifier(comm_option& port, std::string_view name) {
  const std::optional<std::string> safe_name = to_radio_name(name);
  return safe_name ? digi_radio_send_AT_command(port, "ATNI" + *safe_name + '\r') : -1;
}

int PV5RadioInterface::read_channel(comm_option& port) {
  const std::string reply = ask(port, "ATHP\r", number_reply_capacity);
  const int channel = reply.empty() ? -1 : reply.front() - '0';
  return channel >= 0 && channel <= last_channel ? channel : -1;
}

int PV5RadioInterface::read_network_ID(comm_option& port) {
  return parse_network_id(ask(port, "ATID\r", number_reply_capacity));
}

int PV5RadioInterface::read_node_identifier(comm_option& port, std::string& name) {
  const std::string reply = ask(port, "ATNI\r", name_reply_capacity);
  if (reply.empty() || reply.front() == '\0' || reply == "ERROR\r") return -1;
  name = reply.substr(0, reply.find('\0'));
  return 0;
}

nusa::ClientRadioConfigMsg PV5RadioInterface::get_radio_config(comm_option* port) {
  nusa::ClientRadioConfigMsg config;
  config.set_channel(-1);
  config.set_networkid(-1);
  if (!port) return config;

  enter_command_mode_digi_SX(*port);
  const int channel = read_channel(*port);
  const int network_id = read_network_ID(*port);
  std::string name;
  const int name_result = read_node_identifier(*port, name);
  send_AT_command(*port, leave_command_mode);
  if (channel < 0 || network_id < 0 || name_result < 0) return config;

  config.set_success(true);
  config.set_channel(channel);
  config.set_networkid(network_id);
  config.set_name(with_bad_bytes_marked(name));
  return config;
}

bool PV5RadioInterface::write_radio_config(const nusa::ClientRadioConfigMsg& request,
                                           comm_option& port) {
  if (enter_command_mode_digi_SX(port) != 0) return false;
  int result = config_radio(port);
  result |= set_channel(port, request.channel());
  result |= set_network_ID(port, request.networkid());
  result |= set_node_identifier(port, request.name());
  for (const AtCommand step : {apply, AtCommand::write, leave_command_mode}) {
    result |= send_AT_command_with_retries(port, step);
  }
  return result == 0;
}

nusa::ClientRadioConfigMsg PV5RadioInterface::set_client_radio_config(
    const nusa::ClientRadioConfigMsg& request, comm_option* port) {
  nusa::ClientRadioConfigMsg outcome;
  outcome.set_success(port && write_radio_config(request, *port));
  return outcome;
}

}  // namespace pv5controller

#include "radio/modem_replies.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace pv5controller {
namespace {

using digi_radio = PV5RadioInterface::digi_radio;

constexpr std::string_view upper_hex_digits = "0123456789ABCDEF";
constexpr std::string_view hex_digits = "0123456789ABCDEFabcdef";

constexpr std::size_t network_id_size = 4;

// The switch's low three bits select a resistor of a divider; its high bit pulls DIO1 low.
constexpr std::array lowest_reading_of_position{1023, 972, 751, 613, 519, 450, 396, 354};
constexpr int dio1 = 0x02;
constexpr int upper_positions = 8;

// Each radio is listed in ten lines, of which the first is of no use to us.
constexpr std::array<std::string digi_radio::*, 10> discovery_lines{nullptr,
                                                                    &digi_radio::serial_high,
                                                                    &digi_radio::serial_low,
                                                                    &digi_radio::node_identifier,
                                                                    &digi_radio::parent_address,
                                                                    &digi_radio::device_type,
                                                                    &digi_radio::status,
                                                                    &digi_radio::profile_id,
                                                                    &digi_radio::manufacturer_id,
                                                                    &digi_radio::last_line};

int hex_field(std::string_view reply, std::size_t position, std::size_t size) {
  const std::string_view field = reply.substr(std::min(position, reply.size()), size);
  int value = -1;
  std::from_chars(field.data(), field.data() + field.size(), value, 16);
  return value;
}

int digit_or_zero(std::string_view reply, std::size_t position) {
  if (position >= reply.size()) return 0;
  const std::size_t value = upper_hex_digits.find(reply[position]);
  return value == reply.npos ? 0 : static_cast<int>(value);
}

/// Removes the first line from `text` and returns it with its carriage return.
std::string_view take_line(std::string_view& text) {
  const std::string_view line = text.substr(0, std::min(text.find('\r'), text.size()) + 1);
  text.remove_prefix(line.size());
  return line;
}

}  // namespace

std::string_view address_digits(std::string_view half) {
  const std::string_view digits = half.substr(0, std::min(half.find('\r'), half.find('\0')));
  const bool valid =
      digits.size() <= address_half_size && digits.find_first_not_of(hex_digits) == digits.npos;
  return valid ? digits : "";
}

int parse_signal_strength(std::string_view reply) {
  return digit_or_zero(reply, 0) * 16 + digit_or_zero(reply, 1);
}

int parse_hex_switch(std::string_view reply) {
  const int digital = hex_field(reply, 13, 2);
  const int analog = hex_field(reply, 16, 4);
  const auto& readings = lowest_reading_of_position;
  const auto match = std::ranges::find_if(readings, [=](int lowest) { return analog >= lowest; });
  const int position = match == readings.end() ? -1 : static_cast<int>(match - readings.begin());
  return position + ((digital & dio1) == 0 ? upper_positions : 0);
}

int parse_network_id(std::string_view reply) {
  const std::size_t line_end = reply.find('\r');
  const std::string_view digits = reply.substr(0, std::min(line_end, network_id_size));
  const bool complete = line_end != reply.npos || digits.size() == network_id_size;
  if (!complete || digits.find_first_not_of(upper_hex_digits) != digits.npos) return -1;
  return static_cast<std::int16_t>(hex_field(digits, 0, network_id_size));
}

std::vector<digi_radio> parse_discovery(std::string_view reply) {
  std::vector<digi_radio> radios;
  for (std::size_t number = 0; !reply.empty(); ++number) {
    const std::string_view line = take_line(reply);
    const auto member = discovery_lines[number % discovery_lines.size()];
    if (!member) continue;
    radios.resize(number / discovery_lines.size() + 1);
    std::string& field = radios.back().*member;
    line.copy(field.data(), field.size());
  }
  return radios;
}

}  // namespace pv5controller

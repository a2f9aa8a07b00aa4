#pragma once

#include <pv5controller/radio/pv5_radio.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace pv5controller {

/// The characters in each half of a radio's address.
constexpr std::size_t address_half_size = 8;

/// True for a reply that accepts its command.
[[nodiscard]] inline bool is_ok(std::string_view reply) { return reply.starts_with("OK"); }

/// The hexadecimal digits before the first carriage return or zero byte. Empty unless there are
/// one to eight of them and nothing else.
[[nodiscard]] std::string_view address_digits(std::string_view half);

/// The value of the reply to "ATDB". What is no digit counts as 0.
[[nodiscard]] int parse_signal_strength(std::string_view reply);

/// The switch position in the reply to "ATIS", -1 to 15.
[[nodiscard]] int parse_hex_switch(std::string_view reply);

/// The value of the reply to "ATID", or -1.
[[nodiscard]] int parse_network_id(std::string_view reply);

/// The radios in the reply to "ATND".
[[nodiscard]] std::vector<PV5RadioInterface::digi_radio> parse_discovery(std::string_view reply);

}  // namespace pv5controller

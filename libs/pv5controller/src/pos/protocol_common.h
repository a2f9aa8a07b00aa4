// What several POS protocols do in the same way.
#pragma once

#include <pv5controller/pos/packet.h>
#include <pv5controller/records.h>

#include <chrono>
#include <optional>
#include <string_view>

#include "util/packed_number.h"

namespace pv5controller::pos_internal {

using namespace std::chrono_literals;

/// A batch of prices is complete when the POS has been quiet for this long.
constexpr auto quiet_time = 2s;

/// G-Site and PAM 1000 put a parity bit on top of each character.
constexpr std::uint8_t seven_bits = 0x7F;

/// A Generic POS can map the first twelve lines.
constexpr std::uint8_t mappable_line_count = 12;

/// The values of `pollLine` after the last and before the first line of an Allied request cycle.
constexpr std::uint8_t allied_cycle_end = 5;
constexpr std::uint8_t allied_cycle_start = 6;

constexpr std::string_view generic_poll = "!R";
constexpr std::size_t price_characters = 4;

/// The value of two decimal digits of the packet; none when either is something else.
[[nodiscard]] std::optional<std::uint16_t> two_digits(const PosPacket& packet,
                                                      std::size_t position);

/// Packs the characters into the record's digits, for its layout. Anything but a digit is a blank
/// digit. Returns false and leaves the record alone when digits stand beside something that is not
/// a space either, which only damage on the line produces.
[[nodiscard]] bool pack_price(std::string_view characters, data3_s& record);

/// Makes the tenths digit 9. A blank price stays blank.
void force_tenths(data3_s& record);

/// In an even layout, turns four zeros into a blank price.
void blank_when_zero(data3_s& record);

/// STX, the message and ETX.
[[nodiscard]] PosFrame enclose(std::string_view message);

[[nodiscard]] std::uint8_t xor_of(std::string_view message);

/// '3' after a failed update, '2' during one, '1' when idle and '0' before the first.
[[nodiscard]] char sign_state(const PosConfig_s& config);

}  // namespace pv5controller::pos_internal

// The time-outs and pauses that the module commands share.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "modules/addresses.h"

namespace pv5controller {

using namespace std::chrono_literals;

constexpr auto reply_timeout = 1500ms;
constexpr auto hop_delay = 300ms;  // each display relays to the next
constexpr auto settle_time = 100ms;
constexpr auto message_time = 2s;  // how long a message stays on the LCD

constexpr std::uint8_t usual_retries = 4;
constexpr std::uint8_t send_only = 0;

// Nothing confirms a broadcast to the drivers, so it is repeated.
constexpr int legacy_broadcast_count = 2;

constexpr std::chrono::milliseconds relayed_timeout(int hops) {
  return reply_timeout + hops * hop_delay;
}

/// How long the transmitter may take to send that many bytes before the line is turned round.
constexpr std::chrono::milliseconds drain_limit(std::size_t byte_count) {
  constexpr auto byte_time = 521us;  // ten bits at 19200 baud
  constexpr auto margin = 100ms;
  return margin + std::chrono::ceil<std::chrono::milliseconds>(byte_count * byte_time);
}

/// Nobody answers a packet for all modules.
constexpr std::uint8_t retries_for(std::uint16_t target) {
  return target == all_modules ? send_only : usual_retries;
}

}  // namespace pv5controller

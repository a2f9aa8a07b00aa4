// The one-byte results of the module protocol. They are plain numbers because the operations OR
// the results of several exchanges together and publish the sum.
#pragma once

#include <cstdint>

namespace pv5controller {

/// How an exchange with a current-generation module ended.
namespace exchange_code {
constexpr std::uint8_t ok = 0;
constexpr std::uint8_t refused = 1;
constexpr std::uint8_t undecided = 2;  ///< The reply neither acknowledges nor refuses.
constexpr std::uint8_t unsupported = 3;
constexpr std::uint8_t wrong_reply = 4;  ///< It answers another command or another file block.
constexpr std::uint8_t no_reply = 5;
constexpr std::uint8_t no_serial_interface = 0xEE;
constexpr std::uint8_t not_sent = 255;
}  // namespace exchange_code

/// What went wrong in a command that opens the pass-through, sends and closes it again.
namespace status_flag {
constexpr std::uint8_t passthrough_failed = 0x0F;
constexpr std::uint8_t not_acknowledged = 0xF0;
}  // namespace status_flag

/// How an exchange with an earlier-generation driver ended. Any other value is the driver's own.
namespace legacy_code {
constexpr std::uint8_t ok = 0;
constexpr std::uint8_t no_reply = 16;
constexpr std::uint8_t refused = 17;
constexpr std::uint8_t bad_checksum = 18;
constexpr std::uint8_t wrong_reply = 19;
constexpr std::uint8_t frame_too_long = 0x80;  ///< Only the receiver reports it.
constexpr std::uint8_t over_radio = 0x80;      ///< Set in every failure on a radio port.
}  // namespace legacy_code

}  // namespace pv5controller

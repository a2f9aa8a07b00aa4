// The front panel's table of timers, which a job ticks every 10 ms. Any thread may call these. An
// index outside the table is ignored, and reads as false or 0.
#pragma once

#include <pv5controller/ports/timer.h>

#include <cstddef>
#include <cstdint>

namespace panel {

constexpr std::size_t legacy_timer_count = 25;

/// The timers in use.
namespace timer {
constexpr std::size_t screen = 0;         ///< The start-up screens and the display status.
constexpr std::size_t menu = 4;           ///< Messages and pauses inside menus.
constexpr std::size_t frame = 10;         ///< The price view's next frame.
constexpr std::size_t housekeeping = 12;  ///< The price view's two-second step.
constexpr std::size_t price_sync = 16;    ///< The next XPBR synchronisation or price retry.
constexpr std::size_t eeprom = 18;
constexpr std::size_t usb_check = 23;
}  // namespace timer

/// The flags of a running count-down. One of N units expires after N - 1 to N of them.
namespace timer_unit {
using pv5controller::ILegacyTimer;
constexpr std::uint8_t tenths = ILegacyTimer::running | ILegacyTimer::steps_of_100ms;
constexpr std::uint8_t seconds = ILegacyTimer::running | ILegacyTimer::steps_of_1s;
}  // namespace timer_unit

void reset_legacy_timers();
bool set_legacy_timer(std::uint8_t flags, std::size_t index, std::uint16_t count);
void clear_legacy_timer(std::size_t index);
[[nodiscard]] bool legacy_timer_on(std::size_t index);
[[nodiscard]] bool legacy_timer_expired(std::size_t index);
[[nodiscard]] std::uint16_t legacy_timer_value(std::size_t index);

/// True when the timer has expired or was never set.
[[nodiscard]] inline bool legacy_timer_idle(std::size_t index) {
  return !legacy_timer_on(index) || legacy_timer_expired(index);
}

/// One step of 10 ms. While `stopping`, it marks every timer expired, which ends every wait.
void tick_legacy_timers(bool stopping);

}  // namespace panel

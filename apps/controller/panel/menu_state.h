// What the screens share with the loop and the price poll.
#pragma once

#include <pv5controller/ports/comm_option.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace panel {

constexpr std::string_view firmware_label = "KV-XXXXXXX  1.1";

/// While the entry menu is open, pending operations wait.
extern std::atomic<bool> menu_open;

struct PortSelection {
  std::size_t index = 0;  ///< Into the engine's ports, which may have become fewer since.
  std::uint8_t status = 0;
};

/// For the front-panel thread.
extern PortSelection port_selection;

/// The selected port, or the first when it has gone. It stays valid while a cold function runs.
[[nodiscard]] pv5controller::comm_option& current_port();

/// True while no cold function runs or is pending.
[[nodiscard]] bool panel_is_idle();

/// Replaces both lines of the LCD.
void show_lines(std::string_view line1, std::string_view line2);

/// Polls the keypad until a key of the `KeyWas` mask (true), or until the legacy timer expires or
/// the program stops (false). False at once when the timer is not running.
bool wait_key_or_timer(std::uint8_t key_mask, std::size_t timer_index);

/// The same after setting the timer to so many tenths of a second.
bool timed_wait(std::size_t timer_index, std::uint16_t tenths, std::uint8_t key_mask = 0);

}  // namespace panel

#include "panel/menu_state.h"

#include <pv5controller/clock.h>

#include "panel/devices.h"
#include "panel/legacy_timers.h"

namespace panel {

std::atomic<bool> menu_open = false;
PortSelection port_selection;

pv5controller::comm_option& current_port() {
  return engine.ports.at(port_selection.index < engine.ports.size() ? port_selection.index : 0);
}

bool panel_is_idle() { return !keypad->in_cold_key && !keypad->cold_func; }

void show_lines(std::string_view line1, std::string_view line2) {
  lcd->put1(line1);
  lcd->put2(line2);
}

bool wait_key_or_timer(std::uint8_t key_mask, std::size_t timer_index) {
  while (!legacy_timer_idle(timer_index)) {
    keypad->poll_key();
    if (keypad->KeyWas(key_mask)) return true;
    if (pv5controller::stop_requested()) break;
  }
  return false;
}

bool timed_wait(std::size_t timer_index, std::uint16_t tenths, std::uint8_t key_mask) {
  set_legacy_timer(timer_unit::tenths, timer_index, tenths);
  return wait_key_or_timer(key_mask, timer_index);
}

}  // namespace panel

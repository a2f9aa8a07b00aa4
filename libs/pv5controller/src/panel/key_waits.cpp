#include <pv5controller/clock.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/panel/lcd.h>

#include "util/packed_number.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

// Short enough that nobody notices it, and long enough to leave an idle processor nearly at rest.
constexpr auto key_poll_pause = 8ms;
constexpr auto idle_poll_pause = 10ms;
constexpr auto alternation_unit = 100ms;
constexpr std::uint8_t single_step_mask = 0xFF;
constexpr auto single_step_extra = 2 * alternation_unit;

void show_lines(ILCDDisplay& display, std::string_view line1, std::string_view line2) {
  line1.empty() ? display.blk(1) : display.put1(line1);
  line2.empty() ? display.blk(2) : display.put2(line2);
}

}  // namespace

void KeybdInterface::poll_key() {
  if (!poll_once()) sleep_unless_stopped(key_poll_pause);
}

void KeybdInterface::idle_for(std::chrono::duration<double> time) {
  using std::chrono::milliseconds;
  const auto limit = duration_cast<milliseconds>(time);
  // These are the pauses of the module protocol, which an upload needs even while we stop.
  for (const auto start = now(); duration_cast<milliseconds>(now() - start) <= limit;) {
    get_key();
    sleep_for(idle_poll_pause);
  }
}

void KeybdInterface::get_kmen() {
  do {
    poll_key();
  } while (!KeyWas(key_class::navigation));
}

void KeybdInterface::get_key12() {
  do {
    poll_key();
  } while (key != '1' && key != '2' && !KeyWas(key_class::leave));
}

bool KeybdInterface::get_knext() {
  do {
    poll_key();
    if (is_digit(key)) {
      buffer_.put_back({static_cast<std::uint8_t>(key_index_ | key_pressed)});
      return false;
    }
  } while (!KeyWas(key_class::navigation));
  return true;
}

bool KeybdInterface::LcdShowAlternatingText(ILCDDisplay& display, std::string_view first1,
                                            std::string_view first2, std::string_view second1,
                                            std::string_view second2, std::uint16_t period,
                                            std::uint8_t mask) {
  const bool single_step = mask == single_step_mask;
  const auto phase_time = period * alternation_unit + (single_step ? single_step_extra : 0ms);
  if (!single_step) {
    display.alternation_timer.set(phase_time);
    alternating_phase_ = true;
  }
  do {
    if (display.alternation_timer.isExpired()) {
      alternating_phase_ = !alternating_phase_;
      display.alternation_timer.set(phase_time);
    }
    alternating_phase_ ? show_lines(display, first1, first2)
                       : show_lines(display, second1, second2);
    poll_key();
  } while (!single_step && !KeyWas(mask) && !stop_requested());
  return !alternating_phase_;
}

}  // namespace pv5controller

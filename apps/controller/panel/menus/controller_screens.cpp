// The screens about the controller itself.
#include <pv5controller/clock.h>
#include <pv5controller/sign_state.h>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/functions.h"
#include "panel/legacy_timers.h"
#include "panel/menu_state.h"
#include "panel/menus/menus.h"
#include "panel/menus/screens.h"
#include "panel/menus/steps.h"

namespace panel {
namespace {

using namespace pv5controller;
using namespace std::chrono_literals;

constexpr std::uint8_t function_marks_position = 30;
constexpr std::uint16_t about_page_tenths = 20;
constexpr auto restart_notice_time = 5s;

void select_neighbouring_function(Arrow arrow) {
  const Stepping step = wrapping(sign_function::gas_price, sign_function::rate_display);
  int number = current_function()->number;
  do {
    number = step(number, arrow);
  } while (!select_function(number));
}

void restart_with_modem(bool enabled) {
  {
    const auto lock = lock_sign_state();
    eeprom.modem_enabled = enabled;
  }
  refresh_eeprom_image();
  show_lines("Applying Change", "RESTARTING...");
  lcd->update();
  sleep_unless_stopped(restart_notice_time);
  request_stop();
}

}  // namespace

void MenuSelectFunction(StopPredicate stop) {
  if (!select_function(stored_function())) select_function(sign_function::gas_price);
  do {
    if (stop() || stop_requested()) return;
    show_lines("SELECT FUNCTION", current_function()->name);
    lcd->putstr("<^", function_marks_position);
    // Outside a cold function, a cold key leaves the key before it in place.
    keypad->keyoff();
    keypad->poll_key();
    if (keypad->KeyWas(key_class::arrow)) select_neighbouring_function(last_arrow());
  } while (!entered());

  const auto lock = lock_sign_state();
  eeprom.function = current_function()->number;
  eeprom.address_table_built = 0;
}

void MenuAbout() {
  bool function_page = false;
  do {
    if (function_page) {
      show_lines("ABOUT ~ FUNCTION", current_function()->name);
    } else {
      show_lines("ABOUT ~ FIRMWARE", firmware_label);
    }
    timed_wait(timer::menu, about_page_tenths, key_class::navigation);
    function_page = !function_page && current_function();
  } while (!ended());
}

void MenuModem() {
  const bool was_enabled = copy_sign_state(eeprom.modem_enabled) != 0;
  int enabled = was_enabled;
  const auto draw = [&] { show_lines("Modem Select:", enabled ? "Enabled" : "Disabled"); };
  if (!choose(enabled, wrapping(0, 1), draw) || enabled == was_enabled) return;
  if (confirm("Save? ENTER:YES", "CLEAR: NO")) restart_with_modem(enabled);
}

}  // namespace panel

#include <pv5controller/log/log.h>
#include <pv5controller/ports/line.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "panel/devices.h"
#include "panel/front_panel.h"
#include "panel/price_poll.h"
#include "panel/price_view.h"

namespace panel {
namespace {

using namespace pv5controller;

Screens installed_screens;
std::atomic<bool> console_ended = false;

void cold_key_off() { keypad->keyoff(); }

void edit_line_in_view() {
  if (installed_screens.manual_line_price) installed_screens.manual_line_price(price_view.line);
}

void cold_key_manual_price() { keypad->TryColdKeyFunc(edit_line_in_view); }

/// A key that does nothing outside a screen.
constexpr keytbl_s data_key(std::uint8_t code) { return {key_kind::immediate, cold_key_off, code}; }

}  // namespace

void install_keys(const Screens& screens) {
  installed_screens = screens;
  const std::array<keytbl_s, key_count> cold_key_table = {{
      data_key(key_code::escape),
      data_key('1'),
      data_key('4'),
      data_key('7'),
      data_key('0'),
      data_key('2'),
      data_key('5'),
      data_key('8'),
      {key_kind::immediate, cold_key_manual_price, key_code::enter},
      {key_kind::cold, screens.dimming, '3'},
      data_key('6'),
      data_key('9'),
      {key_kind::cold, screens.menu_entry, key_code::off},
      {key_kind::immediate, cold_key_line_up, key_code::up},
      {key_kind::immediate, cold_key_line_down, key_code::down},
      {key_kind::cold, cold_key_sync_prices, key_code::off},
  }};
  keypad->InitKeypad(cold_key_table);
  keypad->set_NoKeyUpdates(keypad_idle_update);
}

bool wait_for_console_key(std::chrono::seconds timeout) {
  if (console_ended) return false;
  const int ready = wait_to_receive(STDIN_FILENO, timeout);
  if (ready == 0 || (ready > 0 && keypad->KeyRead(*lcd))) return true;
  console_ended = true;
  nusa::log_info("The console has no input; its keys are no longer read",
                 nusa::LogDestination::console);
  return false;
}

}  // namespace panel

#include <pv5controller/clock.h>
#include <pv5controller/events.h>
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/log/log.h>
#include <pv5controller/sign_state.h>
#include <pv5controller/status/network_status.h>
#include <tansy/thread.h>

#include <atomic>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/front_panel.h"
#include "panel/legacy_timers.h"
#include "panel/menu_state.h"
#include "panel/offline_update.h"
#include "panel/price_poll.h"
#include "panel/price_view.h"

namespace panel {
namespace {

using namespace pv5controller;
using namespace std::chrono_literals;

constexpr auto view_period = 50ms;
constexpr auto pause_after_failure = 500ms;
constexpr std::uint16_t eeprom_refresh_seconds = 5;
constexpr std::uint16_t usb_check_tenths = 50;

/// Until the loop runs, the price tables are not loaded and nobody runs a cold function.
std::atomic<bool> loop_running = false;

void announce_ready() {
  const Services given = services();
  given.error_reporter->clear_state(nusa::Startup);
  publish_app_states(given.publisher, *given.error_reporter);
}

void refresh_view() {
  if (!lcd->refresh_timer.isExpired()) return;
  lcd->refresh_timer.set(view_period);
  for (const comm_option& port : engine.ports) {
    if (port.has_connected_networks()) show_line_prices(port);
  }
  if (keypad->edit_selection) lcd->put2("SELECT EDIT ITEM");
}

void serve_keypad() {
  keypad->poll_key();
  keypad->RunColdKey(keypad->cold_func);
  keypad->cold_func = nullptr;
}

// This changes the port list, so it runs between cold functions and not in the idle callback.
void recheck_usb_ports() {
  set_legacy_timer(timer_unit::tenths, timer::usb_check, usb_check_tenths);
  const Services given = services();
  if (given.error_reporter->get_state(nusa::Configure)) return;
  const auto changes = engine.recheck_usb_ports();
  if (changes && given.network_status) given.network_status->set_status_from_list(*changes);
}

void run_pass() {
  refresh_view();
  serve_keypad();
  if (stop_requested()) return;
  if (legacy_timer_expired(timer::usb_check)) recheck_usb_ports();
  if (legacy_timer_expired(timer::eeprom)) {
    set_legacy_timer(timer_unit::seconds, timer::eeprom, eeprom_refresh_seconds);
    refresh_eeprom_image();
  }
}

/// Undoes what an abandoned screen may have left behind.
void recover_from(const std::exception& error) {
  nusa::log_error(std::string("Front panel error: ") + error.what());
  keypad->cold_func = nullptr;
  keypad->enable_coldkeys();
  editor.ClearEditAsterisk(*lcd);
  menu_open = false;
  sleep_unless_stopped(pause_after_failure);
}

}  // namespace

void monitor(StopPredicate stop, const std::string& sudo_password_file) {
  nusa::log_debug("Starting processing loop: Handling cold key functions and POS packets");
  announce_ready();
  std::atomic<bool> update_done = false;
  auto update = tansy::start_thread("offline update",
                                    [&] { run_offline_update(update_done, sudo_password_file); });

  loop_running = true;
  while (!stop() && !stop_requested()) {
    try {
      run_pass();
    } catch (const std::exception& error) {
      recover_from(error);
    }
    if (update.joinable() && update_done) update.join();
  }
  loop_running = false;

  if (update.joinable()) update.join();
  nusa::log_debug("Stopped processing loop");
}

void refresh_eeprom_image() {
  {
    const auto lock = lock_sign_state();
    const std::uint8_t was_dark = eeprom.legacy.sign_config.levelZero;
    eeprom.legacy = manager->get_eeprom_variables();
    // Until the POS's intensity is applied, only the image knows that the sign needs a restart.
    if (pos_link.dimmingFromPos) eeprom.legacy.sign_config.levelZero = was_dark;
    eeprom.manager_flag = manager->eeprom_flag;
    eeprom.pos_config = pos_link.config;
    eeprom.address_table_built = engine.addr_table_built();
  }
  save_eeprom_image();
}

void keypad_idle_update() {
  lcd->update();
  editor.UpdateEditAsterisk(*lcd);
  if (loop_running) poll_prices();
}

}  // namespace panel

#include <pv5controller/clock.h>
#include <pv5controller/log/log.h>
#include <pv5controller/sign_state.h>
#include <support/scope_guard.h>
#include <tansy/files.h>
#include <tansy/paths.h>
#include <tansy/thread.h>

#include <utility>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/front_panel.h"
#include "panel/functions.h"
#include "panel/legacy_timers.h"
#include "panel/menu_state.h"
#include "panel/price_poll.h"
#include "panel/price_tables.h"

namespace panel {
namespace {

using namespace pv5controller;
using namespace std::chrono_literals;

constexpr auto maker_screen_time = 1500ms;
constexpr std::uint16_t product_screen_tenths = 15;
constexpr std::uint16_t function_screen_tenths = 20;
constexpr std::uint16_t first_eeprom_refresh_seconds = 10;

void start_devices() {
  setup_gpio_pins();
  reset_legacy_timers();
  open_pos_device(engine.ports, pos_link.port);
  connect_devices();
  engine.note_ports_changed();
  lcd->set_console_lock(false);
}

void pos_monitor_thread(StopPredicate stop) { pos_link.monitor(stop); }

void load_settings_behind_product_screen() {
  show_lines("PETRAVO 5000", firmware_label);
  if (!eeprom_image_loaded()) load_eeprom_image();
  set_legacy_timer(timer_unit::seconds, timer::eeprom, first_eeprom_refresh_seconds);
  timed_wait(timer::screen, product_screen_tenths);
}

void offer_function_change(StopPredicate stop, const Screens& screens) {
  show_lines("CURRENT FUNCTION", current_function()->name);
  lcd->update();
  timed_wait(timer::screen, function_screen_tenths);
  show_lines("CHANGE FUNCTION?", "PRESS SET FUNCT");
  lcd->update();
  const bool wanted = timed_wait(timer::screen, function_screen_tenths, key_class::escape);
  if (wanted && screens.select_function) screens.select_function(stop);
}

void choose_function(StopPredicate stop, const Screens& screens) {
  if (select_function(stored_function())) return offer_function_change(stop, screens);
  select_function(sign_function::gas_price);
  const auto lock = lock_sign_state();
  eeprom.function = sign_function::gas_price;
}

void log_version() {
  const std::string text = tansy::slurp_file(tansy::paths::version_file);
  nusa::log_info("PV5 Controller started with version v" + text.substr(0, text.find('\n')));
}

void run_front_panel(StopPredicate stop, const FrontPanelOptions& options) {
  start_devices();
  show_lines("QUORVINTEX INC.", "HALVERTON QZ");
  sleep_unless_stopped(maker_screen_time);

  auto pos_monitor = tansy::start_thread("POS monitor", [stop] { pos_monitor_thread(stop); });
  // However we end, the monitor must, and the controller is of no use without its front panel.
  SCOPE_EXIT { request_stop(); };

  load_settings_behind_product_screen();
  choose_function(stop, options.screens);
  if (stop() || stop_requested()) return;

  load_price_tables();
  keypad->set_startup(false);
  log_version();
  monitor(stop, options.sudo_password_file);

  // The monitor may be acknowledging a last frame, whose price must be stored with the others.
  pos_monitor.join();
  store_owed_prices();
  refresh_eeprom_image();
}

}  // namespace

bool dmmain(StopPredicate stop, Services services, const FrontPanelOptions& options) {
  install_keys(options.screens);
  keypad->set_startup(true);
  nusa::log_debug("dmmain started", nusa::LogDestination::file_and_console);
  store_services(std::move(services));

  bool started = true;
  try {
    run_front_panel(stop, options);
  } catch (const std::exception& error) {
    nusa::log_error(std::string("The front panel failed to start: ") + error.what());
    request_stop();
    started = false;
  }
  // A POS type that was accepted during the start-up screens is so far only in the image.
  save_eeprom_image();
  close_ports();
  return started;
}

}  // namespace panel

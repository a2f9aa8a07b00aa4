#include "panel/price_view.h"

#include <pv5controller/price/offsets.h>
#include <pv5controller/price/price.h>
#include <pv5controller/sign_state.h>
#include <support/strprintf.h>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/legacy_timers.h"
#include "panel/price_tables.h"

namespace panel {

using namespace pv5controller;

PriceView price_view;

namespace {

constexpr std::uint8_t last_line = lines_per_frame - 1;
constexpr std::uint8_t mark_position = 11;
constexpr std::uint8_t price_position = 21;

constexpr std::uint16_t housekeeping_tenths = 20;
/// The step of the manager's countdown that is halfway between two identifications.
constexpr std::uint8_t rssi_step = 15;
/// The offset takes the place of " -POS" once a frame has been shown this long.
constexpr int pos_mark_tenths = 9;

/// What the view shows, taken in one piece.
struct Shown {
  data3_s price;
  POSoffs_s offsets;
  bool from_pos = false;
  bool rate_display = false;
  std::uint8_t style = 0;
};

Shown copy_shown(const comm_option& port) {
  const std::size_t entry = entry_of(price_view.frame, price_view.line);
  const auto lock = lock_sign_state();
  return {.price = manager->price_records.at(entry),
          .offsets = pos_link.offsets.at(entry),
          .from_pos = takes_offsets(pos_link.config, price_view.line),
          .rate_display = eeprom.function == sign_function::rate_display,
          .style = eeprom.legacy.tables.driver_type.get(port.get_current_network_index())};
}

void identify_wired_drivers() {
  for (comm_option& port : engine.ports) {
    if (!port.is_radio() && port.is_pv3() && port.has_connected_networks()) {
      manager->IdentifyThinDriverAddress(port, first_driver_address);
    }
  }
}

void run_housekeeping() {
  set_legacy_timer(timer_unit::tenths, timer::housekeeping, housekeeping_tenths);
  if (manager->function_number == sign_function::xpbr) return;
  if (manager->legacy_rx_guard == rssi_step) engine.set_op(UpdateRssiLeds);
  if (manager->legacy_rx_guard != 0) {
    --manager->legacy_rx_guard;
  } else {
    identify_wired_drivers();
    manager->legacy_rx_guard = R3700Manager::legacy_rx_guard_start;
  }
}

std::uint8_t hold_tenths() {
  return DataEditInterface::GetBin(copy_sign_state(eeprom.legacy.tables.frame_hold));
}

void show_title(const Shown& shown) {
  lcd->put1(strprintf("LINE PRICE%d", price_view.frame + 1));
  const bool offset_due = legacy_timer_value(timer::frame) < hold_tenths() - pos_mark_tenths;
  if (shown.from_pos && !shown.rate_display && offset_due) {
    const char sign = shown.offsets.offset_negative ? '-' : '+';
    lcd->putstr(strprintf(" %c.%02d", sign, shown.offsets.offset % 100), mark_position);
  } else if (!show_transfer_mark() && shown.from_pos) {
    lcd->putstr(" -POS", mark_position);
  }
}

void show_price(const Shown& shown) {
  lcd->put2(strprintf("%d %s%s", price_view.line + 1, price_view.line < last_line ? "<" : "",
                      price_view.line > 0 ? "^" : ""));
  lcd->set_lcd_show_cursor(price_position);
  lcd->putch('$');
  lcd->DataUd(pv5controller::to_bytes(shown.price), lcd_mode::show);
  if (shown.price.layout != price_layout::with_tenths) return;
  const char* suffix = shown.style & style_without_tenths_suffix ? "" : "/10";
  lcd->putstr(strprintf(" %u%s", tenths_digit(shown.price.digits.back()).value_or(9), suffix),
              lcd->get_lcd_show_cursor());
}

}  // namespace

void show_line_prices(const comm_option& port) {
  if (legacy_timer_idle(timer::housekeeping)) run_housekeeping();
  if (legacy_timer_idle(timer::frame)) {
    price_view.frame = next_active_frame(price_view.frame);
    set_legacy_timer(timer_unit::tenths, timer::frame, hold_tenths());
  }
  const Shown shown = copy_shown(port);
  show_title(shown);
  show_price(shown);
  pos_link.POSLCDUpdate();
}

bool show_transfer_mark() {
  const bool retrying = manager->price_retry_mode != 0;
  if (!retrying && !engine.network_mismatch) return false;
  lcd->putstr(retrying ? " -RTX" : " -NMM", mark_position);
  return true;
}

void cold_key_line_up() {
  if (!keypad->InColdKey() && price_view.line < last_line) ++price_view.line;
}

void cold_key_line_down() {
  if (!keypad->InColdKey() && price_view.line > 0) --price_view.line;
}

}  // namespace panel

#include "panel/price_poll.h"

#include <pv5controller/log/error_reporter.h>
#include <pv5controller/log/log.h>
#include <pv5controller/sign_state.h>

#include <atomic>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/functions.h"
#include "panel/legacy_timers.h"
#include "panel/menu_state.h"
#include "panel/price_tables.h"
#include "panel/pv3_networks.h"
#include "panel/services.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr std::uint16_t xpbr_sync_seconds = 10;
constexpr std::uint16_t price_retry_seconds = 30;

/// UPDATE was pressed for new POS prices, and its function has not run yet.
std::atomic<bool> sync_owed = false;

void press_update_key() {
  sync_owed = true;
  keypad->ForceKeyPress(key_number::update | key_pressed);
}

// A reply wait outside a cold function takes keys that nobody runs, and cold keys can be disabled
// with a press waiting. Outside a cold function we only run when the buffer is empty.
void repeat_lost_update_press() {
  if (sync_owed && !keypad->in_cold_key) press_update_key();
}

void sync_xpbr_prices() {
  if (!legacy_timer_idle(timer::price_sync)) return;
  cold_key_sync_prices();
  xpbr_sync_timer();
}

void end_retry_state() {
  manager->price_retry_mode = 0;
  manager->stop_price_retries = 0;
  {
    const auto lock = lock_sign_state();
    pos_link.config.clear_flags(pos_flag::update_failed);
  }
  services().error_reporter->clear_error(nusa::ErrorCode::PriceUpdateError);
  nusa::log_info("Retry state cleared after successful configuration");
}

/// True when the sign needs the prices.
bool take_pos_prices() {
  const auto lock = lock_sign_state();
  PosConfig_s& config = pos_link.config;
  for (std::size_t line = 0; line < price_line_count; ++line) {
    if (config.lineEnabled[line] == 0) continue;
    const data3_s& price = pos_link.priceUpdate.linePrices[line];
    if (!same_digits(price, manager->price_records[line])) eeprom.line_prices[line] = price;
    manager->price_records[line] = price;
    config.set_flags(pos_flag::prices_changed);
  }
  if (config.posType == pos_type::sapphire) config.clear_flags(pos_flag::updating);
  return config.any_flag(pos_flag::prices_changed | pos_flag::update_failed);
}

void request_price_sync(std::uint8_t type) {
  if (type == pos_type::allied || !keypad->coldkeys_enabled()) {
    engine.set_op(PosPriceChange);
  } else {
    press_update_key();
  }
}

void poll_pos(std::uint8_t type) {
  pos_link.PollForPOSPrices();
  if (!pos_link.NewPOSPricesReady(engine, manager->price_records.data(),
                                  manager->display_price_records.data(), manager->sign_config)) {
    check_price_retry();
  } else if (take_pos_prices()) {
    request_price_sync(type);
  }
  if (pos_link.dimmingFromPos) keypad->RunColdFunc(apply_pos_dimming);
}

}  // namespace

void poll_prices() {
  repeat_lost_update_press();
  pv3_mismatch_check();

  const PosConfig_s config = copy_sign_state(pos_link.config);
  const bool manual = config.posType == pos_type::manual;
  if (manager->function_number == sign_function::xpbr) {
    sync_xpbr_prices();
  } else if (manual && stored_function() == sign_function::gas_price) {
    check_price_retry();
  }

  if (!keypad->cold_func && !menu_open && engine.any_op_set()) keypad->RunColdFunc(run_pending_ops);
  if (engine.config_succeeded.exchange(false)) end_retry_state();

  if (!manual && !config.any_flag(pos_flag::allied_startup)) poll_pos(config.posType);
}

void check_price_retry() {
  if (!panel_is_idle() || !manager->price_retry_mode || !legacy_timer_idle(timer::price_sync))
    return;
  set_legacy_timer(timer_unit::seconds, timer::price_sync, price_retry_seconds);
  if (copy_sign_state(pos_link.config).any_flag(pos_flag::update_failed))
    engine.set_op(UpdatePrices);
}

void xpbr_sync_timer() {
  if (stored_function() == sign_function::xpbr) {
    set_legacy_timer(timer_unit::seconds, timer::price_sync, xpbr_sync_seconds);
  }
}

void run_pending_ops() {
  engine.run_op(manager->price_records.data(), manager->display_price_records.data(),
                pos_link.config, pos_link.priceUpdate, pos_link.offsets.data());
}

void cold_key_sync_prices() {
  sync_owed = false;
  engine.sync_front_end_prices(manager->price_records.data(), manager->display_price_records.data(),
                               pos_link.config, pos_link.priceUpdate, pos_link.offsets.data());
}

void store_owed_prices() {
  if (pos_link.TakeLastPOSPrices(engine, manager->price_records.data(),
                                 manager->display_price_records.data(), manager->sign_config) &&
      take_pos_prices()) {
    sync_owed = true;
  }
  if (sync_owed || engine.op_set(PosPriceChange)) cold_key_sync_prices();
}

}  // namespace panel

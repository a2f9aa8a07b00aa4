#include <pv5controller/clock.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/panel/lcd.h>
#include <pv5controller/sign_state.h>

#include <utility>

#include "util/store_interface.h"

namespace pv5controller {
namespace {

SolviConfig_s valid_or_default(const SolviConfig_s& config) {
  return R3700Manager::VerifySolviConfig(config) ? config : default_sign_config;
}

}  // namespace

bool R3700Manager::setGPIOInterface(std::shared_ptr<IGpioInterface> gpio) {
  return store_interface(gpio_interface_, std::move(gpio));
}

bool R3700Manager::setKeybdInterface(std::shared_ptr<IKeybdInterface> keypad) {
  return store_interface(keybd_interface_, std::move(keypad));
}

bool R3700Manager::setLCDInterface(std::shared_ptr<ILCDDisplay> lcd) {
  return store_interface(lcd_interface_, std::move(lcd));
}

bool R3700Manager::setSerialCommInterface(std::shared_ptr<ISerialComm> serial) {
  return store_interface(serial_comm_, std::move(serial));
}

bool R3700Manager::InitR3700(std::vector<comm_option>& ports, std::shared_ptr<IGpioInterface> gpio,
                             std::shared_ptr<IKeybdInterface> keypad,
                             std::shared_ptr<ILCDDisplay> lcd, std::shared_ptr<ISerialComm> serial,
                             const LegacySettings& settings) {
  {
    const LegacyLock exchange_lock(legacy_mutex_);
    legacy_tx_ = {};
    legacy_rx_ = {};
    const auto state_lock = lock_sign_state();
    driver_status_ = {};
    sign_config = valid_or_default(settings.sign_config);
    tables_ = settings.tables;
  }
  setGPIOInterface(std::move(gpio));
  setKeybdInterface(std::move(keypad));
  setLCDInterface(std::move(lcd));
  setSerialCommInterface(std::move(serial));
  // Last, because it finds the drivers' price lines through the address table.
  InitR3700Com(ports, true);
  return true;
}

bool R3700Manager::VerifySolviConfig(const SolviConfig_s& config) {
  return config.manualLevel <= max_legacy_dimming_level && config.dimMode <= 2 &&
         config.autoLevel <= max_legacy_dimming_level && config.marker == solvi_config_marker &&
         config.levelZero <= 1;
}

LegacySettings R3700Manager::get_eeprom_variables() {
  const auto lock = lock_sign_state();
  sign_config = valid_or_default(sign_config);
  return {sign_config, tables_};
}

LegacyTables R3700Manager::legacy_tables() const { return copy_sign_state(tables_); }

DriverStatus R3700Manager::driver_status() const { return copy_sign_state(driver_status_); }

bool R3700Manager::has_drivers(int network) const {
  const auto lock = lock_sign_state();
  for (int position = 0; position < drivers_per_network; ++position) {
    if (tables_.pv3_address_table.get(network, position) != 0) return true;
  }
  return false;
}

void R3700Manager::set_frame_mask(std::uint8_t mask) {
  const auto lock = lock_sign_state();
  tables_.frame_mask = mask;
}

void R3700Manager::set_frame_hold(std::uint8_t hold) {
  const auto lock = lock_sign_state();
  tables_.frame_hold = hold;
}

void R3700Manager::set_driver_info(int network, int position, std::uint8_t entry) {
  const auto lock = lock_sign_state();
  tables_.driver_info_table.set(network, position, entry);
}

void R3700Manager::set_driver_type(int network, std::uint8_t type) {
  const auto lock = lock_sign_state();
  tables_.driver_type.set(network, 0, type);
}

void R3700Manager::log_status_change(const std::string& uuid, nusa::StatusCodes status) {
  status_changes_.add(uuid, status);
}

void R3700Manager::log_price_sync_change(const std::string& uuid, nusa::StatusCodes status) {
  price_sync_changes_.add(uuid, status);
}

StatusChanges R3700Manager::get_status_changes() { return status_changes_.take(); }

StatusChanges R3700Manager::get_price_sync_changes() { return price_sync_changes_.take(); }

void R3700Manager::idle_for(Seconds seconds) {
  if (keybd_interface_) {
    keybd_interface_->idle_for(seconds);
  } else {
    sleep_unless_stopped(std::chrono::duration_cast<Span>(seconds));
  }
}

void R3700Manager::show_lines(std::string_view line1, std::string_view line2) {
  if (!lcd_interface_) return;
  lcd_interface_->put1(line1);
  lcd_interface_->put2(line2);
}

std::uint8_t window_display_s::slot_of(int on_network, std::uint8_t address) const {
  std::uint8_t found = 0;
  for (std::uint8_t slot = 0; slot < addresses.size(); ++slot) {
    if (network == on_network && addresses[slot] == address) found = slot;
  }
  return found;
}

}  // namespace pv5controller

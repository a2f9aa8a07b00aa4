// The front panel: the keypad, the LCD, the POS link and, between keys, the transmit operations.
#pragma once

#include <pv5controller/panel/keys.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "panel/services.h"

namespace panel {

/// Non-zero when the front panel must stop. Whoever makes it so also calls
/// `pv5controller::request_stop`, which ends the waits of open screens and of the POS monitor.
using StopPredicate = int (*)();

/// The screens that the front panel opens. The key of one that is null does nothing.
struct Screens {
  pv5controller::KeyFunction menu_entry = nullptr;         ///< The MENU key.
  pv5controller::KeyFunction dimming = nullptr;            ///< The digit key 3.
  void (*manual_line_price)(std::uint8_t line) = nullptr;  ///< ENTER, for the line in view.
  void (*select_function)(StopPredicate stop) = nullptr;   ///< ESC, when offered at start-up.
};

struct FrontPanelOptions {
  Screens screens;
  /// Holds the password for the offline update; empty when there is none.
  std::string sudo_password_file;
};

/// Opens the ports, shows the start-up screens, loads the prices and runs `monitor`; then stores
/// the POS prices that still wait, saves the EEPROM image, closes the ports and requests the
/// program's stop. The legacy timers must be ticking. Returns false, after a log line, when the
/// start-up failed.
bool dmmain(StopPredicate stop, Services services, const FrontPanelOptions& options);

/// The front-panel loop. A pass that throws is logged, and the next one runs. At its end it waits
/// for a running offline update.
void monitor(StopPredicate stop, const std::string& sudo_password_file);

/// Copies the live settings into the EEPROM image and saves it. For the front-panel thread, once
/// the prices are loaded.
void refresh_eeprom_image();

/// Gives the keypad its table of keys.
void install_keys(const Screens& screens);

/// Runs inside the key polls, and so inside screens and on port threads too.
void keypad_idle_update();

/// Waits for console input and hands it to the keypad. False, from then on at once, when standard
/// input has ended or cannot be read.
bool wait_for_console_key(std::chrono::seconds timeout);

}  // namespace panel

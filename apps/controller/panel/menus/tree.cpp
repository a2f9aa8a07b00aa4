#include <pv5controller/log/error_reporter.h>
#include <support/scope_guard.h>

#include "panel/devices.h"
#include "panel/functions.h"
#include "panel/menu_state.h"
#include "panel/menus/menus.h"
#include "panel/menus/screens.h"
#include "panel/menus/steps.h"

namespace panel {
namespace {

using namespace pv5controller;

bool always() { return true; }
bool drives_displays() { return stored_function() != sign_function::xpbr; }
bool shows_gas_prices() { return stored_function() == sign_function::gas_price; }
bool has_price_styles() { return !shows_gas_prices(); }
bool has_offsets() { return shows_gas_prices() || stored_function() == sign_function::xpbr; }
bool has_radio() { return current_port().is_radio(); }

/// The prompt of a screen, and what ENTER at the prompt opens.
struct Item {
  std::string_view line1;
  std::string_view line2;
  void (*open)();
  bool (*offered)() = always;
};

/// At least one item of every list is always offered.
void run_list(std::span<const Item> items) {
  const int count = static_cast<int>(items.size());
  int index = 0;
  do {
    const Item& item = items[index];
    if (item.offered() && confirm(item.line1, item.line2)) item.open();
    index = (index + count + item_step()) % count;
  } while (!leaving());
}

void detect_radios() {
  engine.RadioGetNetworks(current_port(), true, false);
  engine.note_ports_changed();
}

void view_radios() { pv3_radio->RadioDisplayAllTranslation(current_port()); }

constexpr Item com_diagnostics[] = {
    {"DIAGNOSTICS", "POS PORT MONITOR", MenuPosPortMonitor, drives_displays},
    {"DIAGNOSTICS", "COM PORT TESTS", [] {}},
    {"DIAGNOSTICS", "POS STATUS", MenuPosStatus, drives_displays},
    {"DIAGNOSTICS", "DETECT RADIOS", detect_radios, has_radio},
    {"DIAGNOSTICS", "VIEW RADIOS", view_radios, has_radio},
};

void MenuComDiagnostics() { run_list(com_diagnostics); }

constexpr Item diagnostics[] = {
    {"DISPLAY STATUS", "ENT TO SELECT", MenuDisplayStatus, drives_displays},
    {"DETECT DISPLAYS", "ENT TO BEGIN", MenuDetectDisplays, drives_displays},
    {"TEST PATTERNS", "ENT TO START", MenuTestPatterns, drives_displays},
    {"COM DIAGNOSTICS", "ENT TO SELECT", MenuComDiagnostics},
    {"ABOUT", "ENT TO VIEW", MenuAbout},
};

void MenuDiagnostics() { run_list(diagnostics); }

constexpr Item display[] = {
    {"PRICE OPTIONS", "ENT TO SELECT", MenuPriceOptions},
    {"DISPLAY OPTION", "ENT TO EDIT", MenuDisplayOption, has_price_styles},
    {"CONFIGURATION", "ENT TO SELECT", MenuConfiguration, drives_displays},
    {"POS SETTINGS", "ENT TO MODIFY", MenuPosSettings},
    {"POS PRICE OFFSET", "ENT TO MODIFY", MenuPosPriceOffset, has_offsets},
    {"MODEM", "ENT TO SELECT", MenuModem, shows_gas_prices},
};

void MenuDisplay() { run_list(display); }

constexpr Item root[] = {
    {"DIAGNOSTICS MENU", "ENT TO BEGIN", MenuDiagnostics},
    {"DISPLAY MENU", "ENT TO BEGIN", MenuDisplay},
};

}  // namespace

void MenuEntry() {
  if (manager->price_retry_mode.exchange(0) != 0) {
    services().error_reporter->clear_error(nusa::ErrorCode::PriceUpdateError);
    return;
  }
  lcd->set_console_lock(false);
  menu_open = true;
  SCOPE_EXIT { menu_open = false; };
  run_list(root);
  // Left in the buffer, the press that has closed the menu would open it again.
  if (keypad->ColdKeyInBuffer(key_number::menu)) keypad->RemoveKeyFromBuffer();
}

}  // namespace panel

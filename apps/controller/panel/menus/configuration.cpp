#include <pv5controller/sign_state.h>
#include <support/strprintf.h>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/functions.h"
#include "panel/menu_state.h"
#include "panel/menus/displays.h"
#include "panel/menus/screens.h"
#include "panel/menus/steps.h"
#include "panel/price_view.h"
#include "panel/pv3_networks.h"

namespace panel {
namespace {

using namespace pv5controller;

// The bits of a network's style byte, beside `style_without_tenths_suffix`.
constexpr int style_without_tails = 0x01;
constexpr int style_rate_display = 0x04;

constexpr int bound_per_level = 16;
constexpr std::uint8_t item_marks_position = 30;

void show_style(int style) {
  show_lines("SELECT STYLE", strprintf("%2s TAILS 9%s", style & style_without_tails ? "NO" : "",
                                       style & style_without_tenths_suffix ? "" : "/10"));
  show_arrow_marks();
}

void send_style(comm_option& port, std::uint8_t style) {
  const int network = port.get_current_network_index();
  {
    const auto lock = lock_sign_state();
    eeprom.legacy.tables.driver_type.set(network, 0, style);
    manager->set_driver_type(network, style);
  }
  manager->SendCmndSelfTest(port, legacy_broadcast_address, false, true, false);
}

void choose_style(comm_option& port) {
  const bool rates = stored_function() == sign_function::rate_display;
  const int fixed_bits = rates ? style_rate_display | style_without_tenths_suffix : 0;
  const int free_bits = style_without_tails | (rates ? 0 : style_without_tenths_suffix);
  int style =
      manager->legacy_tables().driver_type.get(port.get_current_network_index()) & free_bits;
  while (choose(style, wrapping(0, free_bits), [&] { show_style(style | fixed_bits); })) {
    send_style(port, style | fixed_bits);
  }
}

void MenuSelectStyle(comm_option& port) {
  int network = 0;
  select_network(port, network);
  show_pattern(port, Pattern::style);
  if (choose_network(port, Pattern::style, network)) choose_style(port);
  show_pattern(port, Pattern::off);
}

bool choose_bound(const char* stage, int& level) {
  return choose(level, stopping_at(0, max_legacy_dimming_level),
                [&] { show_lines(strprintf("%s DIMMING: %03X", stage, level), "ENT TO CONFIRM"); });
}

std::uint16_t to_bound(int level) { return (level + 1) * bound_per_level - 1; }

void choose_bounds(comm_option& port) {
  int maximum = max_legacy_dimming_level;
  int minimum = 0;
  if (!choose_bound("MAX", maximum)) return;
  manager->SendCmndSetDimmingBounds(port, to_bound(maximum), to_bound(minimum));
  if (!choose_bound("MIN", minimum)) return;
  manager->SendCmndSetDimmingBounds(port, to_bound(maximum), to_bound(minimum));
}

void MenuDimmingBounds(comm_option& port) {
  int network = 0;
  select_network(port, network);
  let_network_settle();
  show_pattern(port, Pattern::dimming);
  if (choose_network(port, Pattern::dimming, network)) choose_bounds(port);
  show_pattern(port, Pattern::off);
}

struct Item {
  std::string_view label;
  std::string_view marks;
  void (*open)(comm_option& port);
};

constexpr Item items[] = {
    {"LINE MAPPING", "<", MenuLineMapping},
    {"STYLE", "^<", MenuSelectStyle},
    {"DIMMING", "^", MenuDimmingBounds},
};

}  // namespace

void MenuConfiguration() {
  if (!require_bidirectional_link()) return;
  comm_option& port = current_port();
  for (int index = 0; index >= 0 && index < std::ssize(items); index += item_step()) {
    const Item& item = items[index];
    show_lines("CONFIGURATION", item.label);
    lcd->putstr(item.marks, item_marks_position);
    keypad->get_kmen();
    if (!ended()) continue;
    if (entered()) item.open(port);
    return show_pattern(port, Pattern::off);
  }
}

}  // namespace panel

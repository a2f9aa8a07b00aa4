#include <pv5controller/sign_state.h>
#include <support/strprintf.h>

#include <optional>
#include <vector>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/front_panel.h"
#include "panel/menu_state.h"
#include "panel/menus/displays.h"
#include "panel/menus/screens.h"
#include "panel/menus/status_pages.h"
#include "panel/menus/steps.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr int lines_per_sign = lines_per_frame;
constexpr std::uint8_t network_position = 31;

struct Display {
  int sign;
  int line;
};

bool displays_are_known() {
  if (copy_sign_state(eeprom.address_table_built) == 1) return true;
  engine.continue_detect_displays();
  const bool found = engine.menuK7DetectDisplays() != 0;
  refresh_eeprom_image();
  return found;
}

/// However the choice ends, the network that it shows is the chosen one.
void pick_network(comm_option& port, int& network) {
  const int count = pv3_radio->ReadNumNetworks(port);
  if (count < 2) return;
  const auto draw = [&] {
    show_lines("SELECT NETWORK", "");
    show_arrow_marks();
    lcd->putstr(strprintf("%X", network + 1), network_position);
  };
  adjust(draw, [&](Arrow arrow) {
    network = wrapping(0, count - 1)(network, arrow);
    pv3_radio->setNetwork(port, network);
  });
  pv3_radio->setNetwork(port, network);
}

std::vector<Display> marked_displays(int network) {
  const auto line_map = manager->legacy_tables().line_map;
  std::vector<Display> displays;
  for (int sign = 0; sign < signs_per_network; ++sign) {
    for (int line = 0; line < lines_per_sign; ++line) {
      if (line_map.get(network, sign) >> line & 1) displays.push_back({sign, line});
    }
  }
  return displays;
}

/// Offers each display once. Leaving one passes over the rest of its sign.
std::optional<Display> offer_displays(const std::vector<Display>& displays) {
  std::optional<int> skipped_sign;
  for (const auto [sign, line] : displays) {
    if (sign == skipped_sign) continue;
    if (confirm("SELECT DISPLAY", strprintf("SIGN %d LINE %d <", sign + 1, line + 1))) {
      return Display{sign, line};
    }
    if (leaving()) skipped_sign = sign;
  }
  return std::nullopt;
}

std::optional<Display> pick_display(int network) {
  const std::vector<Display> displays = marked_displays(network);
  if (displays.empty()) {
    show_message("NO DISPLAYS", "DETECTED", key_class::navigation);
    leave_menu();
    return std::nullopt;
  }
  do {
    if (const auto display = offer_displays(displays)) return display;
  } while (!leaving());
  return std::nullopt;
}

void show_status(comm_option& port, int& network) {
  pick_network(port, network);
  const auto display = pick_display(network);
  if (!display) return;
  pv3_radio->setNetwork(port, network);
  ShowDisplayStatusPages(first_driver_address + display->sign * lines_per_sign + display->line);
}

}  // namespace

void MenuDisplayStatus() {
  if (!require_bidirectional_link() || !displays_are_known()) return;
  int network = 0;
  do {
    if (confirm("DISPLAY STATUS", "GET STATUS?")) show_status(current_port(), network);
  } while (!leaving());
}

}  // namespace panel

#include "panel/menus/displays.h"

#include <pv5controller/sign_state.h>
#include <support/strprintf.h>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/front_panel.h"
#include "panel/menu_state.h"
#include "panel/menus/screens.h"
#include "panel/menus/steps.h"
#include "panel/pv3_networks.h"

namespace panel {
namespace {

using namespace pv5controller;

struct OfferedPattern {
  Pattern pattern;
  std::string_view text;
};

constexpr OfferedPattern offered_patterns[] = {
    {Pattern::cycle_bits, "ENTER CYCLE BITS"},
    {Pattern::cycle_numbers, "ENTER CYCLE NUMS"},
    {Pattern::diagnostic, "ENTER DIAGNOSTIC"},
};

/// Nobody acknowledges a broadcast, and the operator goes by this one.
void show_pattern_twice(comm_option& port, Pattern pattern) {
  show_pattern(port, pattern);
  show_pattern(port, pattern);
}

void move_pattern(comm_option& port, Pattern pattern, int network) {
  show_pattern_twice(port, Pattern::off);
  let_network_settle();
  select_network(port, network);
  let_network_settle();
  show_pattern_twice(port, pattern);
}

/// True when the operator has asked to leave meanwhile.
bool show_pattern_everywhere(comm_option& port, Pattern pattern) {
  bool left = false;
  on_all_networks(
      port, [&] { show_pattern(port, pattern); }, [&] { left |= let_network_settle(); });
  return left;
}

}  // namespace

void show_pattern(comm_option& port, Pattern pattern) {
  const KeptKey kept;
  manager->SendCmndTestPattern(port, legacy_broadcast_address, static_cast<std::uint8_t>(pattern));
}

bool require_bidirectional_link() {
  if (current_port().is_pv3()) return true;
  show_message("NO BIDIRECTIONAL", "LINK DETECTED", key_class::leave_request);
  return false;
}

bool choose_network(comm_option& port, Pattern pattern, int& network) {
  const int count = pv3_radio->ReadNumNetworks(port);
  if (count < 2) return true;
  const auto draw = [&] {
    show_lines("SELECT NETWORK", strprintf("%X", network + 1));
    show_arrow_marks();
  };
  const auto move = [&](Arrow arrow) {
    network = wrapping(0, count - 1)(network, arrow);
    move_pattern(port, pattern, network);
  };
  return adjust(draw, move);
}

void MenuDetectDisplays() {
  if (copy_sign_state(eeprom.setup_saved) == 1) {
    if (!confirm("SETUP IS SAVED", "CLEAR & DETECT?")) return;
    if (!confirm("ARE YOU SURE?", "ENT TO BEGIN")) return;
  }
  engine.continue_detect_displays();
  engine.pv5_multi_network_detect_mods();
  // The loop refreshes nothing while the menu is open, and the next screens need what was found.
  refresh_eeprom_image();
}

void MenuTestPatterns() {
  comm_option& port = current_port();
  int index = 0;
  bool sent = false;
  const auto draw = [&] { show_lines(offered_patterns[index].text, "CLEAR TO EXIT"); };
  while (!leaving() && choose(index, wrapping(0, std::size(offered_patterns) - 1), draw)) {
    sent = true;
    if (show_pattern_everywhere(port, offered_patterns[index].pattern)) leave_menu();
  }
  const KeptKey kept;
  if (sent) show_pattern_everywhere(port, Pattern::off);
}

}  // namespace panel

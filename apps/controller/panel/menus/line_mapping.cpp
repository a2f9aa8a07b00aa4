#include <pv5controller/sign_state.h>
#include <pv5controller/util/utilities.h>
#include <support/scope_guard.h>
#include <support/strprintf.h>

#include <atomic>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/front_panel.h"
#include "panel/menu_state.h"
#include "panel/menus/displays.h"
#include "panel/menus/steps.h"
#include "panel/pv3_networks.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr double selection_seconds = 0.3;

/// Points a driver out to the operator, or stops doing so.
void highlight(comm_option& port, std::uint8_t address, bool on) {
  manager->SendCmndAddrTestPattern(port, static_cast<std::uint8_t>(Pattern::line_mapping),
                                   first_driver_address + address, on, false);
}

std::uint8_t neighbour(const comm_option& port, std::uint8_t address, Arrow arrow) {
  if (arrow == arrow_down) {
    const std::uint8_t next = next_address(port, address);
    return next != no_address ? next : first_set_after_clear(port);
  }
  const std::uint8_t previous = previous_address(port, address);
  return previous != no_address ? previous : last_marked_address(port);
}

bool choose_address(comm_option& port, std::uint8_t& address) {
  const auto draw = [&] {
    highlight(port, address, true);
    show_lines("SELECT DISPLAY", strprintf("ADDRESS %02d", address));
    show_arrow_marks();
  };
  const auto move = [&](Arrow arrow) {
    highlight(port, address, false);
    address = neighbour(port, address, arrow);
    highlight(port, address, true);
  };
  return adjust(draw, move, OnLeaveRequest::stay);
}

/// True when the driver was given another line.
bool commit_line(comm_option& port, int network, std::uint8_t address) {
  const std::uint8_t stored = manager->legacy_tables().driver_info_table.get(network, address);
  int line = driver_info::slot_of(stored);
  const auto draw = [&] {
    show_lines("ENT TO COMMIT", strprintf("ADR %02d LIN %02d", address, line + 1));
    show_arrow_marks();
  };
  if (!choose(line, wrapping(0, lines_per_frame - 1), draw, OnLeaveRequest::stay)) return false;

  const std::uint8_t entry = driver_info::entry(line, stored);
  if (entry == stored) return false;
  {
    const auto lock = lock_sign_state();
    eeprom.legacy.tables.driver_info_table.set(network, address, entry);
    manager->set_driver_info(network, address, entry);
  }
  manager->SendCmndSelfTest(port, first_driver_address + address, true, true, false);
  return true;
}

void detect_again(comm_option& port, int network) {
  nusa::ModsAvailable found;
  const std::atomic<bool> keep_going = true;
  const Services given = services();
  manager->K7DetectDisplays(port, network, false, 0, found, 0, false, keep_going,
                            given.error_reporter, given.publisher);
  refresh_eeprom_image();
}

void map_lines(comm_option& port, int network) {
  std::uint8_t address = first_set_after_clear(port);
  bool changed = false;
  while (choose_address(port, address)) {
    changed |= commit_line(port, network, address);
    if (stop_requested()) return;
  }
  if (stop_requested()) return;

  const KeptKey kept;
  manager->SendCmndSelfTest(port, legacy_broadcast_address, false, true, false);
  manager->SendCmndSelfTest(port, first_driver_address, true, true, false);
  if (changed) detect_again(port, network);
}

}  // namespace

void MenuLineMapping(comm_option& port) {
  keypad->disable_coldkeys();
  SCOPE_EXIT { keypad->enable_coldkeys(); };
  int network = 0;
  select_network(port, network);
  pv5_sleep(selection_seconds);
  show_pattern(port, Pattern::line_mapping);
  highlight(port, first_set_after_clear(port), true);
  if (choose_network(port, Pattern::line_mapping, network)) map_lines(port, network);
  show_pattern(port, Pattern::off);
}

}  // namespace panel

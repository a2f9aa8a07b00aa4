// Detecting the displays of one network, and the earlier generation's share of that.
#include <pv5controller/clock.h>
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/log/log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/panel/lcd.h>
#include <pv5controller/sign_state.h>
#include <support/scope_guard.h>
#include <tansy/text.h>

#include <algorithm>

#include "modules/driver_protocol.h"
#include "modules/stored_tree.h"
#include "modules/timing.h"

namespace pv5controller {
namespace {

using tansy::cat;

constexpr auto result_pause = 200ms;
constexpr auto driver_start_time = 13s;

// In the report of a network.
constexpr std::uint8_t driver_present = 0x10;
constexpr std::uint8_t reported_type_mask = 0x03;
constexpr std::uint8_t reported_slot_mask = 0x07;

constexpr std::uint8_t rate_display_type = 0x04;

constexpr int lines_in_map = 8;
static_assert(signs_per_network * lines_in_map >= drivers_per_network,
              "the line map must have a place for every driver");

/// The bytes of a self-test response that are equal for the drivers of one window.
using Identity = std::array<std::uint8_t, 12>;
constexpr std::size_t identity_offset = 4;

NodeList* driver_displays(nusa::ModsAvailable& found, int entry_index, int network) {
  auto& tree = *found.mutable_modsavailable();
  if (tree.empty()) return tree.Add()->mutable_direct()->mutable_children();
  auto* node = network_node(tree, entry_index, network);
  return node ? &displays_under(*node) : nullptr;
}

void add_driver_display(NodeList& displays, int linear_address, int sign, int line) {
  auto& module = *displays.Add()->mutable_display()->add_children()->mutable_module();
  module.set_linearaddr(linear_address);
  module.set_nodeaddr(line + 1);
  module.set_assyaddr(sign + 1);
}

std::string line_numbers(std::uint8_t lines) {
  std::vector<std::string> numbers;
  for (int line = 0; line < lines_in_map; ++line) {
    if (lines >> line & 1) numbers.push_back(cat(line + 1));
  }
  return tansy::join(numbers, ",");
}

}  // namespace

std::uint8_t R3700Manager::K7DetectDisplays(
    comm_option& port, std::uint8_t network, bool detecting, std::uint8_t /*unused*/,
    nusa::ModsAvailable& found, std::uint8_t entry_index, bool save_settings,
    const std::atomic<bool>& keep_going, const std::shared_ptr<nusa::ErrorReporter>& error_reporter,
    const std::shared_ptr<pylon::Publisher>& publisher) {
  if (keybd_interface_) keybd_interface_->disable_coldkeys();
  SCOPE_EXIT {
    if (keybd_interface_) keybd_interface_->enable_coldkeys();
  };
  const auto show_progress = [&] {
    show_lines(detecting ? "DETECTING" : "UPDATING", "DISPLAYS...");
  };

  bool any_found = false;
  if (port.is_pv3()) {
    forget_drivers(network);
    IdentifyThinDriverAddress(port, first_driver_address);
    show_progress();
    const auto report = read_driver_report(port);
    if (!report) return 0;
    show_progress();
    enter_drivers(*report, network, driver_displays(found, entry_index, network));
    refill_conversion_table(network, port);
    any_found = show_detected_signs(network);
  } else {
    any_found = pv5_identify_network(port);
    show_progress();
    if (any_found) {
      pv5_detect_mods(port, found, network, entry_index, true, save_settings, keep_going,
                      error_reporter, publisher);
    }
  }

  if (any_found) {
    error_reporter->clear_error(nusa::ErrorCode::DisplayNoComm);
  } else {
    show_lines("NO DISPLAYS", "DETECTED");
    sleep_for(result_pause);
    error_reporter->set_error(nusa::ErrorCode::DisplayNoComm);
  }
  sleep_for(result_pause);
  if (any_found && port.is_pv3()) configure_drivers(port, network);
  return any_found ? 1 : 0;
}

void R3700Manager::forget_drivers(int network) {
  const auto lock = lock_sign_state();
  tables_.line_map.clear(network);
  tables_.pv3_address_table.clear(network);
  tables_.driver_info_table.clear(network);
  tables_.driver_type.clear(network);
  tables_.window_record = {.network = no_window_network};
}

void R3700Manager::show_problem(std::string_view text) {
  show_lines(text, " ");
  idle_for(message_time);
}

// The first driver reports on all of its network.
std::optional<LegacyResponse> R3700Manager::read_driver_report(comm_option& port) {
  const auto report = self_test_response(port, first_driver_address, true);
  if (!report) {
    show_problem("COM ERR");
    nusa::log_error("No Response from PV5 System.");
  } else if (report->length < self_test::size) {
    show_problem("TOO FEW CHARS");
  } else if (report->payload[0] != driver_command::self_test) {
    show_problem("WRONG CMD");
  } else {
    return report;
  }
  return std::nullopt;
}

void R3700Manager::enter_drivers(const LegacyResponse& report, int network, NodeList* displays) {
  const std::uint8_t rate_bit =
      function_number == sign_function::rate_display ? rate_display_type : 0;
  set_driver_type(network, (report.payload[1] & reported_type_mask) | rate_bit);

  int drivers = 0;
  for (int position = 0; position < drivers_per_network; ++position) {
    const auto slot = report.payload[self_test::slot_offset(position)] & reported_slot_mask;
    const auto value = report.payload[self_test::value_offset(position)];
    set_driver_info(network, position, driver_info::entry(slot, value));
    if ((value & driver_present) == 0) continue;

    const auto [sign, line] = std::div(drivers++, lines_in_map);
    {
      const auto lock = lock_sign_state();
      tables_.line_map.set(network, sign, tables_.line_map.get(network, sign) | 1 << line);
      tables_.pv3_address_table.set(network, position, position + 1);
    }
    if (displays) add_driver_display(*displays, position + 1, sign, line);
    nusa::log_info(cat("Driver detected - Address ", position + 1));
  }
}

// Returns whether there were any.
bool R3700Manager::show_detected_signs(int network) {
  const auto line_map = legacy_tables().line_map;
  bool any = false;
  for (int sign = 0; sign < signs_per_network; ++sign) {
    const auto lines = line_map.get(network, sign);
    if (lines == 0) continue;
    any = true;
    show_lines(cat("DETECTED SIGN ", sign + 1), "L" + line_numbers(lines));
  }
  return any;
}

void R3700Manager::configure_drivers(comm_option& port, std::uint8_t network) {
  show_lines("SENDING", "CONFIGURATION");
  pv3_window_detection(port, network);
  broadcast_driver_table(port);
  idle_for(message_time);
}

std::uint8_t R3700Manager::pv3_window_detection(comm_option& port, std::uint8_t network) {
  const auto table = legacy_tables().pv3_address_table;
  const auto address_at = [&](int position) {
    return legacy_address(table.get(network, position));
  };

  std::array<std::optional<Identity>, drivers_per_network> identities;
  for (int position = 0; position < drivers_per_network; ++position) {
    if (table.get(network, position) == 0) continue;
    if (const auto response = self_test_response(port, address_at(position), false)) {
      auto& identity = identities[position].emplace();
      std::copy_n(&response->payload[identity_offset], identity.size(), identity.begin());
    }
  }

  window_display_s window{.network = network};
  const int size = window.addresses.size();
  for (int start = 0; start + size <= drivers_per_network; ++start) {
    const auto run = std::span(identities).subspan(start, size);
    if (!run.front() || std::ranges::count(run, run.front()) != size) continue;
    for (int slot = 0; slot < size; ++slot) window.addresses[slot] = address_at(start + slot);
    const auto lock = lock_sign_state();
    tables_.window_record = window;
    return 1;
  }
  return 0;
}

void R3700Manager::startup_identify(comm_option& port, std::atomic<bool>* found) {
  if (!found) return;
  if (!port.is_pv3()) {
    *found = pv5_identify_network(port);
    return idle_for(settle_time);
  }
  *found = IdentifyThinDriverAddress(port, first_driver_address);
  show_lines("INITIALIZING", "DISPLAYS...");
  for (auto waited = 0ms; waited < driver_start_time && !stop_requested(); waited += settle_time) {
    idle_for(settle_time);
  }
  *found = IdentifyThinDriverAddress(port, first_driver_address);
}

}  // namespace pv5controller

#include <pv5controller/log/log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/module_flags.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/tree/sign_tree.h>
#include <pv5controller/util/nonvol.h>
#include <tansy/text.h>

#include <algorithm>

#include "modules/addresses.h"
#include "ops/guarded.h"
#include "ops/port_list.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr auto pause_between_networks = 50ms;
constexpr auto destination = nusa::LogDestination::file_and_console;

nusa::StatusCodes status_for(bool blank) { return blank ? nusa::command_blank : nusa::ok; }
std::string verb(bool blank) { return blank ? "blank" : "unblank"; }

void tell_operator(const std::string& text) {
  nusa::log_info("Display Blanking: " + text, nusa::LogDestination::none);
}

bool fail(const std::string& reason) {
  nusa::log_error(reason, destination);
  return false;
}

/// Sends the command to every display of one network; true when it was acknowledged.
bool blank_network(const Devices& devices, comm_option& port, std::size_t network, bool blank) {
  const bool several = port.networks.size() > 1;
  const bool select = several || (network < port.networks.size() &&
                                  !port.networks[network].get_client_uuid().empty());
  if (select && devices.try_select_network(port, network) != 0) {
    nusa::log_warning(tansy::cat("Failed to set radio network ", network, " on port ",
                                 port.get_port_num_plaintext()),
                      destination);
    return false;
  }
  const bool sent =
      devices.modules().tx_blank_command_wrapper(port, every_display, all_modules, blank);
  if (several) sleep_for(pause_between_networks);
  return sent;
}

/// True once a status read has been answered: each answer records what the module reported. A
/// module that has only been configured holds no status of its own yet.
bool has_answered_status_read(const nusa::Module& module) {
  const auto status = module.status();
  return status == nusa::ok || status == nusa::command_blank || status == nusa::format_invalid;
}

/// True when the display's modules were last seen in another state than the configured one.
bool needs_correction(const nusa::Display& display) {
  if (display.status() == nusa::comm_error) {
    return fail("Mod Status: Display comm error, cannot verify blank state for display " +
                display.uuid());
  }
  for (const nusa::Module* module : modules_of(display)) {
    if (!module->has_extstatus()) {
      // The first status round after a configuration stores what it read only at its end.
      if (!has_answered_status_read(*module)) continue;
      return fail("Mod Status: Missing extended status for display " + display.uuid() +
                  ", cannot verify blank state");
    }
    if (reports_blank(*module) != display.displayblanked()) return true;
  }
  return false;
}

}  // namespace

void TransmitOpManager::configure_send_blank_display_transmit_ops(const std::string& display_uuid,
                                                                  std::uint32_t blank_state,
                                                                  bool all_displays) {
  queue_blank_request({display_uuid, blank_state != 0, all_displays});
}

void TransmitOpManager::queue_blank_request(Set_Blank_State_Data request) {
  const std::lock_guard lock(request_mutex_);
  blank_requests_.push_back(std::move(request));
  set_op(BlankDisplays);
}

void TransmitOpManager::verify_display_blanking_status(const std::string& display_uuid) {
  auto configured = try_pull_from_nonvol<nusa::ModsConfigured>(resource_path::mods_configured);
  if (!configured) return;
  const nusa::Display* display = get_display_by_uuid(&*configured, display_uuid).display;
  if (display == nullptr || !needs_correction(*display)) return;
  nusa::log_info("Mod Status: Display blank status mismatch detected on display " + display_uuid +
                     ", correcting",
                 destination);
  queue_blank_request({.display_uuid = display_uuid, .corrective = true});
}

void TransmitOpManager::pv5_do_send_blank_command_wrapper() {
  const auto request = first_queued(BlankDisplays, blank_requests_);
  if (!request) return;
  const bool served = guarded("Blanking", [&] { return serve_blank_request(*request); });
  finish_blank_request(*request, !served);
}

bool TransmitOpManager::serve_blank_request(const Set_Blank_State_Data& request) {
  auto configured = try_pull_from_nonvol<nusa::ModsConfigured>(resource_path::mods_configured);
  if (!configured) return fail(tansy::cat("Unable to read ", resource_path::mods_configured));
  return request.all_displays ? blank_all_displays(*configured, request.blank)
                              : blank_one_display(*configured, request);
}

bool TransmitOpManager::blank_all_displays(const nusa::ModsConfigured& configured, bool blank) {
  nusa::log_info(
      tansy::cat("Broadcasting blank command to all displays (blank=", blank ? 1 : 0, ")"),
      destination);
  tell_operator("Beginning " + verb(blank) + " of all displays");
  bool all_reached = std::ranges::all_of(
      unreachable_displays(ports, configured.modsconfigured()),
      [](const ConstTreePlace& place) { return leads_to_pv3(*place.ancestors.front()); });
  for (comm_option& port : ports) {
    if (!port.is_pv3()) all_reached &= blank_port(port, configured, blank);
  }
  nusa::log_info("Broadcast blank command completed", destination);
  if (all_reached) tell_operator("Successfully " + verb(blank) + "ed all displays");
  return all_reached;
}

bool TransmitOpManager::blank_port(comm_option& port, const nusa::ModsConfigured& configured,
                                   bool blank) {
  // Displays that are not configured yet are blanked too, but nothing is expected of them.
  if (port.networks.empty()) blank_network(devices_, port, 0, blank);

  const auto displays = displays_in(configured.modsconfigured());
  bool all_reached = true;
  for (std::size_t network = 0; network < port.networks.size(); ++network) {
    const auto& uuids = port.networks[network].display_uuids;
    if (!blank_network(devices_, port, network, blank)) {
      all_reached &= uuids.empty();
      continue;
    }
    for (const std::string& uuid : uuids) {
      log_status_change(uuid, status_for(blank));
      if (const auto place = find_place(displays, uuid)) {
        tell_operator("Successfully " + verb(blank) + "ed display: " + place->display->name());
      }
    }
  }
  return all_reached;
}

bool TransmitOpManager::blank_one_display(nusa::ModsConfigured& configured,
                                          const Set_Blank_State_Data& request) {
  const std::string& uuid = request.display_uuid;
  comm_option* port = find_port_of_display(ports, uuid);
  if (port != nullptr && port->is_pv3()) return true;

  const auto place = find_place(displays_in(*configured.mutable_modsconfigured()), uuid);
  if (port == nullptr || !place || !port_has_network_of(*port, *place)) {
    nusa::log_error("Comm port for display " + uuid + " not found", destination);
    log_status_change(uuid, nusa::comm_error);
    return true;
  }
  if (!select_network_of(devices_, *port, *place)) return false;

  const bool blank = request.corrective ? place->display->displayblanked() : request.blank;
  const auto address = static_cast<std::uint8_t>(place->position + 1);
  if (!devices_.modules().tx_blank_command_wrapper(*port, address, all_modules, blank)) {
    return fail("No response received for display level blank");
  }
  return confirm_blank_state(*port, *place->display, blank);
}

// The command runs down the display's chain, so its two ends vouch for the modules between them.
bool TransmitOpManager::confirm_blank_state(comm_option& port, nusa::Display& display, bool blank) {
  const auto modules = modules_of(display);
  if (modules.size() < 2) return true;
  if (!devices_.modules().pv5_get_mod_status(port, modules.front())) {
    return fail("Error in response received from first mod in display");
  }
  if (!devices_.modules().pv5_get_mod_status(port, modules.back())) {
    return fail("Error in response received from last mod in display");
  }
  if (reports_blank(*modules.front()) != blank || reports_blank(*modules.back()) != blank) {
    return fail("Blank command missed on display with uuid: " + display.uuid());
  }
  for (const nusa::Module* module : modules) {
    if (!module->error()) log_status_change(module->uuid(), status_for(blank));
  }
  return true;
}

void TransmitOpManager::finish_blank_request(const Set_Blank_State_Data& request, bool failed) {
  const bool again = failed && may_try_again(BlankDisplays);
  if (failed && !again) {
    fail("Failed to change blank state for " + request.display_uuid +
         " too many times. Check comm device connections.");
  }
  advance_queue(BlankDisplays, blank_requests_, !again);
  sleep_unless_stopped(pause_after_queued_request);
}

}  // namespace pv5controller

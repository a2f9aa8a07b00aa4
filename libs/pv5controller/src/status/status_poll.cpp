#include <pv5controller/clock.h>
#include <pv5controller/events.h>
#include <pv5controller/log/log.h>
#include <pv5controller/ops/module_flags.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/util/nonvol.h>
#include <support/scope_guard.h>

#include "ops/guarded.h"
#include "ops/module_failure.h"
#include "status/network_status_impl.h"

namespace nusa {
namespace {

using namespace pv5controller;
using namespace std::chrono_literals;

constexpr auto pause_between_rounds = 60s;
constexpr auto idle_step = 1s;
constexpr auto query_step = 10ms;

/// No display is queried while one of these is pending.
constexpr std::uint32_t urgent_operations = BootloadModules | DetectDisplays | ConfigureModules |
                                            UpdatePrices | RunTest | SendFontStyle | SendDimming |
                                            SendFrameConfig;

}  // namespace

void NetworkStatusImpl::status_poll(unsigned interval) {
  while (!stop_requested()) {
    guarded("Network status poll", [&] {
      if (wait_for_next_round()) poll_round(interval);
      return true;
    });
  }
}

bool NetworkStatusImpl::wait_and_merge(std::chrono::milliseconds span) {
  if (!sleep_unless_stopped(span)) return false;
  drain_accumulated_status();
  check_for_node_errors();
  return true;
}

bool NetworkStatusImpl::wait_for_next_round() {
  const Instant due = now() + pause_between_rounds;
  while (now() < due) {
    if (!wait_and_merge(idle_step)) return false;
  }
  return true;
}

bool NetworkStatusImpl::wait_for_next_display(unsigned interval) {
  for (unsigned seconds = 1; wait_and_merge(idle_step); ++seconds) {
    if (engine_->status_list_refresh_needed()) return true;
    if (seconds >= interval && !engine_->op_set(urgent_operations)) return true;
  }
  return false;
}

void NetworkStatusImpl::poll_round(unsigned interval) {
  // Before the read, so that a configuration that is saved just after it still ends the round.
  engine_->clear_status_list_refresh_flag();
  auto tree = try_pull_from_nonvol<ModsConfigured>(resource_path::mods_configured);
  if (!tree) {
    log_error("Mod Status: Unable to read the configuration, skipping this round",
              LogDestination::file_and_console);
    return;
  }
  forget_nodes_outside(*tree);

  for (const std::string& uuid : get_disp_uuids(&*tree)) {
    if (!wait_for_next_display(interval)) return;
    if (engine_->status_list_refresh_needed()) break;
    poll_display(uuid, *tree);
    if (stop_requested()) return;
    engine_->verify_display_blanking_status(uuid);
  }
  write_data_to_nonvol(resource_path::update_ext_status, *tree);
  update_ui();
}

void NetworkStatusImpl::poll_display(const std::string& uuid, ModsConfigured& tree) {
  const TreePlace place = find_place(displays_in(*tree.mutable_modsconfigured()), uuid).value();
  const auto port = engine_->does_port_exist(uuid);
  if (!port) {
    log_error("Mod Status: Comm port for display " + uuid + " not found",
              LogDestination::file_and_console);
    engine_->clear_op(GetModStatus);
    mark_display_comm_error(place);
  } else if (is_ancestor_in_comm_error(uuid, tree)) {
    for (const std::string& module : collect_descendant_uuids(uuid, tree)) {
      set_status(module, unreachable);
    }
    log_info("Skipping mod status for display " + uuid + ": ancestor in comm_error",
             LogDestination::file);
  } else {
    net_status_get_display_status(place, *port);
  }
}

void NetworkStatusImpl::mark_display_comm_error(const TreePlace& place) {
  StatusChanges changes;
  for (Module* module : modules_of(*place.display)) {
    mark_comm_error(*module);
    changes.emplace_back(module->uuid(), comm_error);
  }
  std::vector<ChildTypes*> nodes = place.ancestors;
  nodes.push_back(place.node);
  for (ChildTypes* node : nodes) {
    set_status_of(*node, comm_error);
    changes.emplace_back(uuid_of(*node), comm_error);
  }
  set_status_from_list(changes);
  publish_event(publisher_, topic::mod_status_display, *place.display);
}

void NetworkStatusImpl::net_status_get_display_status(const TreePlace& place,
                                                      const comm_option& port) {
  const auto modules = modules_of(*place.display);
  const int children = place.display->children_size();
  int errors = 0;
  int blanks = 0;
  for (auto next = modules.begin(); next != modules.end();) {
    Module* module = *next++;
    if (!query_module(*module, port, place.network_index)) return;
    if (module->error()) {
      log_module_failure(port, place, *module);
      fail_modules({&module, 1});
      if (!display_exceeds_comm_error_threshold(++errors, children)) continue;
      log_display_failure(port, place);
      fail_modules({next, modules.end()});
      return conclude_display(place, comm_error);
    }
    module->set_status(reports_blank(*module) ? command_blank : ok);
    set_status(module->uuid(), module->status());
    if (reports_blank(*module) && ++blanks == children)
      return conclude_display(place, command_blank);
  }
  conclude_display(place, ok);
  for (ChildTypes* parent : place.ancestors) {
    set_status_of(*parent, ok);
    set_status(uuid_of(*parent), ok);
  }
}

// The front-panel thread fills the module in place, so it must have let go of it on every way out.
bool NetworkStatusImpl::query_module(Module& module, const comm_option& port, int network) {
  engine_->configure_get_net_status_transmit_ops(&module, port.get_port_num(), network);
  SCOPE_EXIT {
    while (!engine_->withdraw_net_status_request()) sleep_for(query_step);
  };
  while (engine_->op_set(GetSingleModStatus)) {
    if (!wait_and_merge(query_step)) return false;
  }
  // A stop also cuts the wait for the reply short, which is no fault of the module.
  return !stop_requested();
}

void NetworkStatusImpl::fail_modules(std::span<Module* const> modules) {
  for (Module* module : modules) {
    mark_comm_error(*module);
    set_status(module->uuid(), comm_error);
  }
}

void NetworkStatusImpl::conclude_display(const TreePlace& place, StatusCodes status) {
  place.display->set_status(status);
  set_status(place.display->uuid(), status);
  publish_event(publisher_, topic::mod_status_display, *place.display);
}

}  // namespace nusa

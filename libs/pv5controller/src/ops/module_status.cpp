#include <pv5controller/events.h>
#include <pv5controller/log/log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/module_flags.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/radio/pv3_radio.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/status/network_status.h>
#include <pv5controller/util/nonvol.h>

#include <algorithm>

#include "ops/module_failure.h"
#include "ops/port_list.h"
#include "ops/resource_edit.h"

namespace pv5controller {
namespace {

constexpr auto destination = nusa::LogDestination::file_and_console;

/// The entries of a PV3 radio's table move when its clients come and go.
void refresh_radio_table(const Devices& devices, comm_option& port) {
  if (port.is_pv3_radio()) devices.legacy_radio().getNetworks(port, false);
}

bool read_status(const Devices& devices, comm_option& port, nusa::Module& module) {
  R3700Manager& modules = devices.modules();
  return port.is_pv3() ? modules.DoCmndGetStatus(port, legacy_address(module.linearaddr()), &module)
                       : modules.pv5_get_mod_status(port, &module);
}

nusa::StatusCodes reported_status(const nusa::Module& module) {
  if (reports_invalid_format(module)) return nusa::format_invalid;
  return reports_blank(module) ? nusa::command_blank : nusa::ok;
}

void copy_module_status(const nusa::Module& polled, nusa::Display& stored) {
  for (nusa::Module* module : modules_of(stored)) {
    if (module->uuid() != polled.uuid() || module->linearaddr() != polled.linearaddr()) continue;
    module->set_status(polled.status());
    module->set_error(polled.error());
    if (polled.has_extstatus()) *module->mutable_extstatus() = polled.extstatus();
  }
}

/// Stores nothing but statuses, since the tree may have been edited during the poll.
void store_statuses(const TreePlace& polled) {
  nusa::ModsConfigured tree;
  edit_resource(resource_path::mods_configured, tree, [&] {
    const auto stored =
        find_place(displays_in(*tree.mutable_modsconfigured()), polled.display->uuid());
    if (!stored) return;
    stored->display->set_status(polled.display->status());
    for (const nusa::Module* module : modules_of(*polled.display)) {
      copy_module_status(*module, *stored->display);
    }
    for (nusa::ChildTypes* parent : stored->ancestors) {
      for (const nusa::ChildTypes* reached : polled.ancestors) {
        if (uuid_of(*parent) == uuid_of(*reached)) set_status_of(*parent, status_of(*reached));
      }
    }
  });
}

}  // namespace

/// The status read of one display of a tree.
class TransmitOpManager::DisplayPoll {
 public:
  DisplayPoll(TransmitOpManager& engine, comm_option& port, const nusa::ModsConfigured& tree,
              const TreePlace& place)
      : engine_(engine),
        devices_(engine.devices_),
        port_(port),
        tree_(tree),
        place_(place),
        display_(*place.display) {}

  bool run(const std::function<bool()>& wanted) {
    if (!port_has_network_of(port_, place_) || !select_network_of(devices_, port_, place_)) {
      return report_unreachable();
    }
    return port_.is_pv3() ? poll_driver() : poll_modules(wanted);
  }

 private:
  bool poll_driver() {
    if (display_.children().empty() || !display_.children(0).has_module()) {
      return report_unreachable();
    }
    nusa::Module& driver = *modules_of(display_).front();
    if (!read_status(devices_, port_, driver)) {
      record_failure(driver);
      record(*place_.node, nusa::comm_error);
      return report_failure();
    }
    engine_.log_status_change(driver.uuid(), nusa::ok);
    record(*place_.node, nusa::ok);
    return true;
  }

  bool poll_modules(const std::function<bool()>& wanted) {
    const auto modules = modules_of(display_);
    int errors = 0;
    for (auto next = modules.begin(); next != modules.end();) {
      if (!wanted()) {
        nusa::log_info("Get mod status cancelled.", destination);
        return false;
      }
      if (poll_module(**next++)) continue;
      // A silent module takes seconds, for which a detection should not have to wait.
      if (nusa::display_exceeds_comm_error_threshold(++errors, display_.children_size()) ||
          engine_.op_set(DetectDisplays)) {
        return give_up({next, modules.end()});
      }
    }
    return report_success();
  }

  bool poll_module(nusa::Module& module) {
    if (!read_status(devices_, port_, module)) {
      log_module_failure(port_, place_, module);
      record_failure(module);
      return false;
    }
    module.set_error(false);
    engine_.log_status_change(module.uuid(), nusa::ok);
    engine_.log_status_change(module.uuid(), reported_status(module));
    return true;
  }

  bool give_up(std::span<nusa::Module* const> unasked) {
    log_display_failure(port_, place_);
    record(*place_.node, nusa::comm_error);
    for (nusa::Module* module : unasked) record_failure(*module);
    return report_failure();
  }

  bool report_success() {
    record(*place_.node, nusa::ok);
    std::for_each(place_.ancestors.rbegin(), place_.ancestors.rend(),
                  [this](nusa::ChildTypes* parent) { record(*parent, nusa::ok); });
    store_statuses(place_);
    publish();
    return true;
  }

  bool report_failure() {
    write_data_to_nonvol(resource_path::update_ext_status, tree_);
    publish();
    return false;
  }

  bool report_unreachable() {
    record(*place_.node, nusa::comm_error);
    publish();
    return false;
  }

  void record(nusa::ChildTypes& node, nusa::StatusCodes status) {
    set_status_of(node, status);
    engine_.log_status_change(uuid_of(node), status);
  }

  void record_failure(nusa::Module& module) {
    mark_comm_error(module);
    engine_.log_status_change(module.uuid(), nusa::comm_error);
  }

  void publish() const { publish_event(devices_.publisher, topic::mod_status_display, display_); }

  TransmitOpManager& engine_;
  const Devices& devices_;
  comm_option& port_;
  const nusa::ModsConfigured& tree_;
  const TreePlace& place_;
  nusa::Display& display_;
};

void TransmitOpManager::pv5_get_mod_status_display() {
  poll_display(take_request(GetModStatus, mod_status_uuid_),
               [this] { return op_set(GetModStatus) && !stop_requested(); });
  finish_request(GetModStatus);
}

bool TransmitOpManager::poll_display(const std::string& uuid, const std::function<bool()>& wanted) {
  auto tree = try_pull_from_nonvol<nusa::ModsConfigured>(resource_path::mods_configured);
  if (!tree) {
    nusa::log_error("Unable to read the configuration of display " + uuid, destination);
    return false;
  }
  comm_option* port = find_port_of_display(ports, uuid);
  if (port == nullptr) {
    nusa::log_error("Comm port for display " + uuid + " not found", destination);
    log_status_change(uuid, nusa::comm_error);
    return false;
  }
  refresh_radio_table(devices_, *port);
  for (const TreePlace& place : displays_in(*tree->mutable_modsconfigured())) {
    if (place.display->uuid() != uuid) continue;
    if (!DisplayPoll(*this, *port, *tree, place).run(wanted)) return false;
  }
  return true;
}

void TransmitOpManager::net_status_get_single_mod() {
  const auto request = take_request(GetSingleModStatus, single_mod_status_request_);
  if (request.module != nullptr) {
    request.module->set_error(true);  // until it has answered, whatever is thrown
    if (comm_option* port = find_port(ports, request.port_num)) {
      refresh_radio_table(devices_, *port);
      const bool answered = devices_.select_network(*port, request.network) &&
                            read_status(devices_, *port, *request.module);
      request.module->set_error(!answered);
    }
  }
  finish_request(GetSingleModStatus);
}

}  // namespace pv5controller

#include <pv5controller/events.h>
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/log/log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/ports/comm_port_ops.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/tree/sign_tree.h>
#include <pv5controller/util/nonvol.h>

#include <algorithm>

#include "ops/guarded.h"
#include "ops/port_configuration.h"
#include "ops/port_list.h"

namespace pv5controller {
namespace {

/// The codes on the configuration topic. A run that has ended has the same one, good or bad.
constexpr int run_ended = 1;
constexpr int nothing_to_send = 15;

/// Modules are addressed by positions of one byte.
bool fits_the_protocol(const NodeList& nodes) {
  constexpr int longest_list = 255;
  return nodes.size() <= longest_list && std::ranges::all_of(nodes, [](const auto& node) {
           return fits_the_protocol(children_of(node));
         });
}

bool write_tree(const char* path, const google::protobuf::Message& tree, const std::string& name) {
  if (write_data_to_nonvol(path, tree)->good()) return true;
  nusa::log_error("Failed to save pending mods to " + name);
  return false;
}

bool save(const NodeList& tree) try {
  nusa::log_debug("Attempting to save pending mods to configured mods and available mods");
  nusa::ModsConfigured configured;
  *configured.mutable_modsconfigured() = tree;
  nusa::ModsAvailable available;
  *available.mutable_modsavailable() = tree;
  const bool first = write_tree(resource_path::mods_configured, configured, "mods configured");
  const bool second = write_tree(resource_path::mods_available, available, "mods available");
  return first && second;
} catch (...) {
  nusa::log_error("Unknown error encountered while trying to save configured and available mods ");
  return false;
}

}  // namespace

/// One run of the module configuration.
class TransmitOpManager::Configuration {
 public:
  explicit Configuration(TransmitOpManager& engine)
      : engine_(engine),
        devices_(engine.devices_),
        ports_(engine.ports),
        cancel_([&engine] { return !engine.continue_configuration_ || stop_requested(); }) {}

  void run() {
    plan_.readdress = engine_.consume_config_readdress_request();
    if (!try_pull_from_nonvol(resource_path::pending_configuration, plan_.pending) ||
        tree().empty()) {
      nusa::log_error(
          "No pending configuration available unable to send configuration to the PV5 system");
      report(nothing_to_send, "No pending configuration available");
      return;
    }
    bool saved = false;
    if (guarded("Configuration", [this] { return complete_plan() && send(); })) {
      saved = save(tree());
      engine_.set_op(SendFontStyle);
    } else {
      nusa::log_error("Configuration errors detected! Cannot save mod configuration.");
    }
    conclude(saved);
  }

 private:
  const NodeList& tree() const { return plan_.pending.pendingmodconfiguration(); }

  bool complete_plan() {
    return fits_the_protocol(tree()) && try_pull_from_nonvol(resource_path::frames, plan_.frames) &&
           try_pull_from_nonvol(resource_path::dimming, plan_.dimming);
  }

  /// True when every module has its configuration and nobody cancelled.
  bool send() {
    reopen_ports();
    Outcome outcome = run_parallel_transmit_op(ports_, true, [this](comm_option& port) {
      return pv5_send_pending_mod_configs(devices_, port, plan_, cancel_);
    });
    if (!all_ports_present()) outcome = Outcome::failed;

    if (outcome == Outcome::done) {
      devices_.reporter().clear_error(nusa::ErrorCode::DisplayNoComm);
      devices_.reporter().clear_error(nusa::ErrorCode::DisplayCommError);
    }
    devices_.reporter().clear_error(nusa::ErrorCode::NetworkMismatch);
    engine_.flag_status_list_refresh();
    if (!cancel_.cancelled()) return outcome != Outcome::failed;
    restore_configured_networks();
    return false;
  }

  void reopen_ports() {
    open_sign_ports(ports_, false);
    check_usb_ports(ports_);
    int server_count = 0;
    for (comm_option& port : ports_) {
      for (const auto& entry : tree()) {
        if (port_of(entry)) devices_.modules().add_networks(port, entry, server_count);
      }
    }
  }

  bool all_ports_present() const {
    const auto modules = modules_in(tree());
    bool present = true;
    for (const auto& entry : tree()) {
      const bool has_modules = std::ranges::any_of(
          modules, [&](const auto& place) { return place.ancestors.front() == &entry; });
      if (!has_modules || leads_to_pv3(entry) || find_port(ports_, *port_of(entry))) continue;
      nusa::log_error("Port " + *port_of(entry) + " not found, unable to configure its modules");
      present = false;
    }
    return present;
  }

  void restore_configured_networks() {
    for (comm_option& port : ports_) port.clear_network_list();
    devices_.modules().InitR3700Com(ports_, true);
  }

  void conclude(bool saved) {
    if (saved) nusa::log_info("Saved configuration successfully");
    report(run_ended, saved ? "Configuration complete. Pending mod configuration written to "
                              "applied as active configuration"
                            : "Configuration completed with errors");
    // The front panel ends the price retries when it sees the success, so the prices are still
    // owed.
    if (saved && devices_.modules().price_retry_mode != 0) engine_.set_op(UpdatePrices);
    engine_.config_succeeded = saved;
  }

  void report(int code, const std::string& description) const {
    publish_report(devices_.publisher, topic::config_status, code, description);
  }

  TransmitOpManager& engine_;
  const Devices& devices_;
  std::vector<comm_option>& ports_;
  CancelLatch cancel_;
  ConfigurationPlan plan_;
};

void TransmitOpManager::pv5_send_pending_mod_configuration_all_ports() {
  clear_op(ConfigureModules);
  Configuration(*this).run();
  {
    // A request made during the run needs its flag and its state.
    const std::lock_guard lock(request_mutex_);
    if (!op_set(ConfigureModules)) {
      cancel_configure_networks();
      devices_.reporter().clear_state(nusa::Configure);
    }
  }
  publish_app_states(devices_.publisher, devices_.reporter());
}

}  // namespace pv5controller

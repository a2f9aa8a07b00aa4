#include "ops/port_configuration.h"

#include <pv5controller/events.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/tree/sign_tree.h>
#include <tansy/text.h>

#include "modules/timing.h"
#include "ops/settings.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;
using marrowby::MTRX_Display_Mode;
using nusa::pv5_log;
using tansy::TraceLevel;

constexpr auto passthrough_time = 250ms;
constexpr std::uint8_t configuration_pattern = 9;
constexpr int module_refused = 15;

int count_modules(const NodeList& displays) {
  int count = 0;
  for (const auto& child : displays) count += child.display().children_size();
  return count;
}

class PortConfiguration {
 public:
  PortConfiguration(const Devices& devices, comm_option& port, const ConfigurationPlan& plan,
                    CancelLatch& cancel)
      : devices_(devices), modules_(devices.modules()), port_(port), plan_(plan), cancel_(cancel) {}

  Outcome run() {
    bool matched = false;
    for (const auto& entry : plan_.pending.pendingmodconfiguration()) {
      if (!port_of(entry) || *port_of(entry) != port_.get_port_num()) continue;
      matched = true;
      const bool finished =
          entry.has_direct() ? configure(entry.direct()) : configure(entry.server());
      if (!finished) return ok_ ? Outcome::skipped : Outcome::failed;
    }
    return matched ? summarise() : Outcome::skipped;
  }

 private:
  // Each step that returns a bool is false after a cancel.

  bool configure(const nusa::Direct& direct) {
    modules_.pv5_identify_network(port_);
    if (direct.pv3()) return skip_legacy_network();
    if (direct.children().empty()) {
      no_modules_ = true;
      return true;
    }
    return configure_network(0, direct.children());
  }

  bool configure(const nusa::Server& server) {
    for (int network = 0; network < server.children_size(); ++network) {
      const bool selected = devices_.select_network(port_, network);
      if (server.pv3()) {
        skip_legacy_network();
      } else if (!selected) {
        fail();
      } else if (!configure_network(network, server.children(network).client().children())) {
        return false;
      }
    }
    return true;
  }

  bool skip_legacy_network() {
    pv5_log(TraceLevel::debug, "PV3 detected, module configuration skipped.", port_);
    return true;
  }

  bool configure_network(int network, const NodeList& displays) {
    if (plan_.readdress && !displays.empty()) readdress_network_before_config(network, displays);
    prepare_network();
    const bool finished = configure_modules(displays);
    if (finished) {
      pv5_log(TraceLevel::info, "Sending Content Mapping", port_, network);
      if (!modules_.pv5_send_product_id_full(port_, plan_.frames, displays)) fail();
    }
    restore_network();
    return finished;
  }

  void readdress_network_before_config(int network, const NodeList& displays) {
    pv5_log(TraceLevel::info, "Re-addressing network before configuration", port_, network);
    std::uint16_t modules_found = 0;
    std::uint8_t displays_found = 0;
    if (!modules_.pv5_addressing_sequence(port_, modules_found, displays_found, network,
                                          devices_.error_reporter, devices_.publisher)) {
      pv5_log(TraceLevel::error,
              "Re-addressing failed, continuing configuration with the existing module addresses",
              port_, network);
    } else if (modules_found != count_modules(displays) || displays_found != displays.size()) {
      pv5_log(TraceLevel::warning,
              tansy::cat("Re-addressing found ", modules_found, " module(s) in ", +displays_found,
                         " display(s), but the saved configuration expects ",
                         count_modules(displays), " module(s) in ", displays.size(),
                         " display(s). Configuring the full saved layout anyway."),
              port_, network);
    }
  }

  void prepare_network() {
    const auto pause_on_wire = [this](auto time) {
      if (!port_.is_radio()) modules_.idle_for(time);
    };
    pv5_log(TraceLevel::debug, "Preparing network for configuration", port_);
    modules_.flush(port_);
    pause_on_wire(settle_time);
    modules_.pv5_set_passthrough(port_, 0, 0, true, true);
    pause_on_wire(passthrough_time);
    modules_.pv5_send_display_mode(port_, 0, 0, MTRX_Display_Mode::test);
    pause_on_wire(settle_time);
    modules_.pv5_send_test_pattern(port_, 0, 0, configuration_pattern);
  }

  // The modules of a network are numbered from 1 across its displays.
  bool configure_modules(const NodeList& displays) {
    std::uint16_t address = 1;
    for (int display_number = 1; display_number <= displays.size(); ++display_number) {
      const nusa::Display& display = displays[display_number - 1].display();
      for (int number = 1; number <= display.children_size(); ++number, ++address) {
        if (cancel_.cancelled()) return false;
        if (modules_.pv5_send_mod_config(port_, display, plan_.frames, plan_.dimming, number,
                                         address, display_number)) {
          continue;
        }
        publish_report(devices_.publisher, topic::config_status, module_refused,
                       tansy::cat("Max retries exceeded (Address ", address, ")"));
        fail();
      }
    }
    return true;
  }

  void restore_network() {
    modules_.pv5_set_passthrough_w_option(port_, 0, 0, 0, true, true);
    modules_.idle_for(settle_time);
    modules_.pv5_send_display_mode(port_, 0, 0, MTRX_Display_Mode::normal);
    modules_.idle_for(settle_time);
    modules_.pv5_set_passthrough_w_option(port_, 0, 0, 1, true, true);
  }

  void fail() {
    ok_ = false;
    report_comm_outcome(devices_, Outcome::failed);
  }

  Outcome summarise() const {
    const std::string name = port_.get_port_num_plaintext();
    if (!ok_) {
      nusa::log_error("Errors during the configuration of " + name +
                      ". One or more modules did not accept their configuration.");
      return Outcome::failed;
    }
    if (no_modules_) {
      pv5_log(TraceLevel::info,
              "No modules to configure on port " + name + ", skipping configuration", port_);
      return Outcome::skipped;
    }
    pv5_log(TraceLevel::info, "Configuration of " + name + " completed successfully", port_);
    return Outcome::done;
  }

  const Devices& devices_;
  R3700Manager& modules_;
  comm_option& port_;
  const ConfigurationPlan& plan_;
  CancelLatch& cancel_;
  bool ok_ = true;
  bool no_modules_ = false;
};

}  // namespace

Outcome pv5_send_pending_mod_configs(const Devices& devices, comm_option& port,
                                     const ConfigurationPlan& plan, CancelLatch& cancel) {
  return PortConfiguration(devices, port, plan, cancel).run();
}

}  // namespace pv5controller

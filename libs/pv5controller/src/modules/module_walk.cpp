// Reading the configuration of every module of a network into the tree of what was found.
#include <pv5controller/clock.h>
#include <pv5controller/events.h>
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <r3700/factories.h>
#include <r3700/replies.h>
#include <tansy/text.h>

#include <algorithm>

#include "modules/addressing.h"
#include "modules/found_settings.h"
#include "modules/module_link.h"
#include "modules/stored_tree.h"

namespace pv5controller {
namespace {

using tansy::cat;
using tansy::TraceLevel;
using ConfigReply = r3700::get_config_response_payload;
using ModuleRecord = marrowby::mod_configuration_short;
using Window = marrowby::mod_content_window;

constexpr int read_attempts = 3;
constexpr auto wired_timeout = 500ms;
constexpr auto radio_timeout = 1000ms;
constexpr auto timeout_per_module = 50ms;
constexpr std::uint8_t detection_pattern = 4;
constexpr int unreadable_module_code = 15;
constexpr std::uint8_t left_early = 255;

bool is_acceptable(const ConfigReply& reply) {
  return reply.configuration.is_valid() && marrowby::valid_hwid(reply.hardware_id) &&
         std::ranges::all_of(std::span(reply.windows).first(reply.configuration.frame_count),
                             &Window::is_valid);
}

bool leads_its_display(const ModuleRecord& record) {
  constexpr auto leading =
      ModuleRecord::first_node_of_first_assembly | ModuleRecord::first_node_of_later_assembly;
  return record.node_address == 1 && (record.position_flags & leading) != 0;
}

void add_frame_selections(const ConfigReply& reply, nusa::Display& display) {
  constexpr int not_selected = -1;
  for (int frame = 0; frame < reply.configuration.frame_count; ++frame) {
    const auto& window = reply.windows[frame];
    const bool is_price = window.content_type == Window::price_window;
    auto& selection = *display.add_frameselect();
    selection.set_frame(frame);
    selection.set_price(is_price ? window.content_index : not_selected);
    selection.set_message(is_price ? not_selected : window.content_index);
  }
}

void describe_module(const ConfigReply& reply, int address, nusa::Module& module) {
  const auto& record = reply.configuration;
  module.set_hwid(cat(reply.hardware_id));
  module.set_linearaddr(address);
  module.set_nodeaddr(record.node_address);
  module.set_assyaddr(record.assembly_address);
  module.set_assyid(record.assembly_id);
  module.set_fw_rev(reply.firmware_revision);
  module.set_font_rev(reply.font_revision);
  module.set_backup_comms((record.position_flags & ModuleRecord::backup_communications) != 0);
}

/// What is listed for a module whose configuration cannot be read.
struct Guess {
  int assembly_address = 1;
  int node_address = 1;
  std::string hardware_id = "0xFFFF";
};

class ModuleWalk {
 public:
  ModuleWalk(R3700Manager& manager, comm_option& port, int network, NodeList& displays,
             bool save_settings, nusa::ErrorReporter& errors,
             const std::shared_ptr<pylon::Publisher>& publisher)
      : manager_(manager),
        port_(port),
        network_(network),
        displays_(displays),
        save_settings_(save_settings),
        errors_(errors),
        publisher_(publisher) {}

  /// A display is in error until its first module has been read.
  void add_display(int number) {
    auto& display = *displays_.Add()->mutable_display();
    display.set_name(cat("Display ", number));
    display.set_error(true);
    manager_.log_status_change(display.uuid(), nusa::comm_error);
  }

  void read_module(int address) {
    Guess guess = previous_;
    for (int attempt = 0; attempt < read_attempts; ++attempt) {
      const auto reply = ask_configuration(address);
      if (!reply) continue;
      const auto& record = reply->configuration;
      const auto hardware_id = cat(reply->hardware_id);
      previous_ = {display_number(record.assembly_address), record.node_address, hardware_id};
      if (is_acceptable(*reply)) return accept(*reply, address);

      guess = {record.assembly_address, record.node_address,
               marrowby::valid_hwid(reply->hardware_id) ? hardware_id : "0"};
      log(TraceLevel::error, "Invalid Module Configuration - Mod Addr ",
          "Invalid Module configuration: Mod Addr ", cat(address));
    }
    add_unreadable(guess, address);
  }

 private:
  std::optional<ConfigReply> ask_configuration(int address) {
    const auto timeout =
        address * timeout_per_module + (port_.is_radio() ? radio_timeout : wired_timeout);
    const auto bytes =
        ModuleLink(manager_, port_).ask(r3700::create_get_config_packet(address), timeout);
    if (!bytes) return std::nullopt;
    const ConfigReply reply(*bytes);
    if (reply.linear_address != address) {
      log(TraceLevel::debug, "Response from address ", " Response from address ",
          cat(reply.linear_address, ", expected ", address));
    }
    return reply;
  }

  void accept(const ConfigReply& reply, int address) {
    auto& display = display_at(reply.configuration.assembly_address);
    if (leads_its_display(reply.configuration)) {
      display.set_error(false);
      manager_.log_status_change(display.uuid(), nusa::ok);
      display.set_subtype(static_cast<nusa::DisplaySubtypes>(reply.windows[0].content_type));
      add_frame_selections(reply, display);
      if (std::exchange(save_settings_, false)) save_found_settings(reply);
    }
    log(TraceLevel::info, "Config Retrieved - Mod Addr ", "Config Retrieved : Mod Addr ",
        cat(address));
    describe_module(reply, address, add_module(display, nusa::ok));
    errors_.clear_error(nusa::ErrorCode::DisplayCommError);
    publish_addressing(publisher_, addressing_code::module_read, 0, 0);
  }

  // The module is listed all the same, so that the tree shows every address.
  void add_unreadable(const Guess& guess, int address) {
    publish_report(publisher_, topic::config_status, unreadable_module_code,
                   cat("Max retries exceeded (Address ", address, ")"));
    errors_.set_error(nusa::ErrorCode::DisplayCommError);
    log(TraceLevel::error, "No valid module configuration retrieved - Mod Addr ",
        "No valid module configuration retrieved: Mod Addr ", cat(address));

    auto& display = display_at(guess.assembly_address);
    display.set_error(true);
    display.set_status(nusa::assy_conf_err);
    manager_.log_status_change(display.uuid(), nusa::assy_conf_err);

    auto& module = add_module(display, nusa::assy_conf_err);
    module.set_status(nusa::assy_conf_err);
    // 65535 is what erased memory reports.
    module.set_hwid(guess.hardware_id == "65535" ? "0" : guess.hardware_id);
    module.set_linearaddr(address);
    module.set_nodeaddr(guess.node_address);
    module.set_assyaddr(guess.assembly_address);
    module.set_assyid(1);
  }

  nusa::Module& add_module(nusa::Display& display, nusa::StatusCodes status) {
    auto& module = *display.add_children()->mutable_module();
    manager_.log_status_change(module.uuid(), status);
    return module;
  }

  int display_number(int assembly_address) const {
    return std::max(std::min(assembly_address, displays_.size()), 1);
  }

  nusa::Display& display_at(int assembly_address) {
    if (displays_.empty()) add_display(1);
    return *displays_[display_number(assembly_address) - 1].mutable_display();
  }

  void log(TraceLevel level, const char* radio_text, const char* wired_text,
           const std::string& rest,
           std::source_location where = std::source_location::current()) const {
    nusa::pv5_log(level, (port_.is_radio() ? radio_text : wired_text) + rest, port_, network_,
                  nusa::LogDestination::all, where);
  }

  R3700Manager& manager_;
  comm_option& port_;
  const int network_;
  NodeList& displays_;
  bool save_settings_;
  nusa::ErrorReporter& errors_;
  const std::shared_ptr<pylon::Publisher>& publisher_;
  Guess previous_;
};

void set_error(nusa::ChildTypes& network_node, bool error) {
  if (network_node.has_direct()) {
    network_node.mutable_direct()->set_error(error);
  } else {
    network_node.mutable_client()->set_error(error);
  }
}

}  // namespace

std::uint8_t R3700Manager::pv5_detect_mods(
    comm_option& port, nusa::ModsAvailable& found, std::uint8_t network, std::uint8_t entry_index,
    bool addressing, bool save_settings, const std::atomic<bool>& keep_going,
    const std::shared_ptr<nusa::ErrorReporter>& error_reporter,
    const std::shared_ptr<pylon::Publisher>& publisher) {
  auto* node = network_node(*found.mutable_modsavailable(), entry_index, network);
  if (!node) return left_early;

  std::uint16_t module_count = 0;
  std::uint8_t display_count = 0;
  bool counted = false;
  if (addressing) {
    counted = pv5_addressing_sequence(port, module_count, display_count, network, error_reporter,
                                      publisher);
  } else if (network < port.networks.size()) {
    module_count = port.networks[network].get_mod_count();
    display_count = port.networks[network].get_parent_count();
    counted = true;
  }
  set_error(*node, !counted);
  log_status_change(uuid_of(*node), counted ? nusa::ok : nusa::comm_error);
  if (!counted) return left_early;

  pv5_set_passthrough(port, 0, all_modules, true, true);
  if (addressing) {
    pv5_send_display_mode(port, 0, all_modules, marrowby::MTRX_Display_Mode::test);
    pv5_send_test_pattern(port, 0, all_modules, detection_pattern);
  }
  ModuleWalk walk(*this, port, network, displays_under(*node), save_settings, *error_reporter,
                  publisher);
  for (int number = 1; number <= display_count; ++number) walk.add_display(number);
  pv5_set_grandparent_passthrough(port, true);
  for (int address = 1; address <= module_count; ++address) {
    if (!keep_going || stop_requested()) {
      return log_detect_displays_cancel(error_reporter, publisher);
    }
    walk.read_module(address);
  }
  idle_for(settle_time);
  return pv5_set_grandparent_passthrough(port, false);
}

std::uint8_t R3700Manager::log_detect_displays_cancel(
    const std::shared_ptr<nusa::ErrorReporter>& error_reporter,
    const std::shared_ptr<pylon::Publisher>& publisher) {
  error_reporter->clear_state(nusa::Detect);
  publish_app_states(publisher, *error_reporter);
  nusa::log_info("Cancelled display detection");
  publish_addressing(publisher, addressing_code::failed);
  return left_early;
}

}  // namespace pv5controller

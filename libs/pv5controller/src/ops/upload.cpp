// The firmware and font uploads, up to the transfer to each network.
#include <pv5controller/events.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/radio/pv5_radio.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/util/firmware_version.h>
#include <pv5controller/util/nonvol.h>
#include <tansy/paths.h>
#include <tansy/text.h>

#include <algorithm>

#include "ops/guarded.h"
#include "ops/port_list.h"
#include "ops/resource_edit.h"
#include "ops/transfer.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr auto cooldown = 60s;
constexpr int failure_code = -1;
constexpr std::uint16_t first_firmware_with_fonts = 0x260;

/// The results of `pv5_check_network_version`.
namespace version_check {
constexpr std::uint8_t passed = 0;
constexpr std::uint8_t no_configuration = 1;
constexpr std::uint8_t unknown = 2;
constexpr std::uint8_t too_old = 4;
}  // namespace version_check

void explain_version_check(std::uint8_t result) {
  switch (result) {
    case version_check::no_configuration:
      nusa::log_info("Error - System information is incomplete or contains errors, aborting...");
      break;
    case version_check::unknown:
      nusa::log_info(
          "Error - Could not determine module firmware version, at least v260 is required, "
          "aborting...");
      break;
    case version_check::too_old:
      nusa::log_info("Error - Unsupported module version, aborting...");
      nusa::log_info("Please update module firmware to at least v260 and try again");
      break;
  }
}

/// The short name that the configuration gives a client; empty when it has none.
std::string known_relationship(const std::vector<comm_option>& ports, const std::string& client) {
  std::string tag;
  for (const comm_option& port : ports) {
    for (const auto& network : port.networks) {
      if (network.get_client_uuid() == client) tag = network.get_client_server_relationship();
    }
  }
  return tag;
}

struct LoadedNetwork {
  std::string port_num;
  std::string client_uuid;

  [[nodiscard]] bool holds(const TreePlace& module) const {
    const nusa::ChildTypes& top = *module.ancestors.front();
    return !leads_to_pv3(top) && *port_of(top) == port_num &&
           (module.client == nullptr || module.client->uuid() == client_uuid);
  }
};

void report_end(const Devices& devices, int code, const std::string& description) {
  publish_report(devices.publisher, topic::bootloading_status, code, description);
}

}  // namespace

/// One run of an upload. It works on copies of the ports, because firmware also goes to networks
/// that are not configured.
class TransmitOpManager::Upload {
 public:
  Upload(TransmitOpManager& engine, const UploadKind& kind, CancelLatch& cancel)
      : engine_(engine), devices_(engine.devices_), kind_(kind), cancel_(cancel) {}

  void run(const std::string& path) {
    if (kind_.firmware) find_zones();
    if (cancel_.cancelled()) return;

    nusa::log_info("Assembling Bootload Command...");
    const auto file = read_upload_file(kind_, path);
    const bool no_zones =
        std::ranges::all_of(ports_, [](const comm_option& port) { return port.networks.empty(); });
    if (no_zones || !file) {
      nusa::log_info(no_zones ? "Error - No PV5 zones detected...aborting."
                              : "Error - Update file does not exist...");
      report_end(devices_, failure_code, "Bootload Aborted");
    } else if (!kind_.firmware && !modules_take_fonts()) {
      report_end(devices_, failure_code, "Font Upload Aborted");
    } else {
      send_everywhere(*file);
      store_revision(*file);
    }
  }

 private:
  void find_zones() {
    nusa::log_info("Finding networks to bootload...");
    devices_.radio().clear_digi_radio_struct(ports_);
    for (comm_option& port : ports_) {
      if (cancel_.cancelled()) return;
      find_zones_of(port);
    }
  }

  void find_zones_of(comm_option& port) {
    const bool radio = devices_.radio().detect(port) != 0;
    const bool answered = radio || devices_.modules().pv5_identify_network(port);
    port.clear_network_list();
    if (!answered) return;

    port.set_radio(radio);
    port.set_pv3(false);
    const int count = radio ? devices_.radio().getNetworks(port, engine_.upload_allowed_) : 1;
    port.networks.resize(count);
    for (int index = 0; index < count; ++index) {
      comm_option::network& network = port.networks[index];
      network.display_uuids.push_back("dummy");  // a port without displays would get no thread
      std::string tag = known_relationship(engine_.ports, network.get_client_uuid());
      if (tag.empty()) tag = radio ? relationship_tag(false, server_count_, index) : "-";
      network.set_client_server_relationship(tag);
    }
    if (radio) ++server_count_;
    nusa::pv5_log(tansy::TraceLevel::info, tansy::cat(count, " zone(s) found"), port);
  }

  bool modules_take_fonts() {
    nusa::log_info("Verifying all displays support font upload feature, please wait...");
    std::uint8_t result = engine_.pv5_check_network_version(first_firmware_with_fonts, false);
    result |= engine_.pv5_check_network_version(first_firmware_with_fonts, true);
    explain_version_check(result);
    return result == version_check::passed;
  }

  void send_everywhere(const UploadFile& file) {
    // The status reads or the search have moved the radios since the copies were taken.
    forget_destinations(ports_);
    const Outcome outcome = run_parallel_transmit_op(
        ports_, false, [&](comm_option& port) { return bootload_all_networks(port, file); });
    if (outcome == Outcome::failed || cancel_.cancelled() || missed_configured_modules()) {
      report_end(devices_, failure_code, "Bootload Completed with errors");
    } else {
      report_end(devices_, kind_.success_code, "Bootload Completed with no errors");
    }
  }

  /// A port that is unplugged, or a network that was silent during the search, is never tried.
  [[nodiscard]] bool missed_configured_modules() const {
    auto tree = try_pull_from_nonvol<nusa::ModsConfigured>(resource_path::mods_configured);
    if (!tree) return false;
    for (const TreePlace& place : modules_in(*tree->mutable_modsconfigured())) {
      const nusa::ChildTypes& top = *place.ancestors.front();
      if (leads_to_pv3(top) || was_loaded(place)) continue;
      nusa::log_error("Configured modules on port " + *port_of(top) + " were not reached");
      return true;
    }
    return false;
  }

  Outcome bootload_all_networks(comm_option& port, const UploadFile& file) {
    if (port.is_pv3()) return Outcome::skipped;
    const StopShield shield;
    return PV5_tx_all_networks(devices_, port, [&](comm_option& selected) {
      if (!bootload_network(devices_, selected, file, cancel_)) return Outcome::failed;
      const std::lock_guard lock(loaded_mutex_);
      loaded_.push_back({selected.get_port_num(), selected.get_current_dest_addr()});
      return Outcome::done;
    });
  }

  void store_revision(const UploadFile& file) const {
    if (loaded_.empty()) return;
    const auto revision = file.revision();
    if (!revision) {
      nusa::log_warning("The version of the uploaded file is unknown and was not recorded");
      return;
    }
    nusa::ModsAvailable tree;
    edit_resource(resource_path::mods_available, tree, [&] {
      for (const TreePlace& place : modules_in(*tree.mutable_modsavailable())) {
        if (!was_loaded(place)) continue;
        kind_.firmware ? place.module->set_fw_rev(*revision)
                       : place.module->set_font_rev(*revision);
      }
    });
  }

  [[nodiscard]] bool was_loaded(const TreePlace& module) const {
    return std::ranges::any_of(loaded_, [&](const auto& network) { return network.holds(module); });
  }

  TransmitOpManager& engine_;
  const Devices& devices_;
  const UploadKind& kind_;
  CancelLatch& cancel_;
  std::vector<comm_option> ports_ = engine_.ports;
  int server_count_ = 0;
  std::mutex loaded_mutex_;
  std::vector<LoadedNetwork> loaded_;
};

void TransmitOpManager::bootload_all_ports() {
  send_file_all_ports(firmware_upload, tansy::paths::module_firmware_file);
  clear_op(BootloadModules);
}

void TransmitOpManager::load_fonts_all_ports() {
  const std::string path = take_request(LoadFonts, font_file_name_);
  const std::string version = get_firmware_version(path, false);
  if (version == "INVALID" || version == "NOT FOUND") {
    nusa::log_info("Error - File not found or invalid, aborting...");
  } else {
    send_file_all_ports(font_upload, path);
  }
  finish_request(LoadFonts);
}

void TransmitOpManager::send_file_all_ports(const UploadKind& kind, const std::string& path) {
  const auto elapsed = std::chrono::floor<std::chrono::seconds>(now() - last_upload_cancel_);
  if (elapsed < cooldown) return log_upload_cancel(kind, cooldown - elapsed);
  CancelLatch cancel([this] { return !upload_allowed_; });
  if (cancel.cancelled() || stop_requested()) return log_upload_cancel(kind);

  // Half a file would leave the modules without a program.
  const StopShield shield;
  devices_.enter_state(kind.state);
  const bool ended_normally = guarded(kind.activity, [&] {
    Upload(*this, kind, cancel).run(path);
    return true;
  });
  if (!ended_normally) report_end(devices_, failure_code, "Bootload Aborted");
  forget_destinations(ports);
  if (cancel.cancelled()) return log_upload_cancel(kind);
  devices_.leave_state(kind.state);
}

void TransmitOpManager::log_upload_cancel(const UploadKind& kind,
                                          std::chrono::seconds cooldown_left) {
  upload_allowed_ = true;
  devices_.leave_state(kind.state);
  if (cooldown_left > 0s) {
    nusa::log_warning(tansy::cat("Upload cancelled. Waiting for cooldown, try again in ",
                                 cooldown_left.count(), " seconds."));
    return;
  }
  last_upload_cancel_ = now();
  nusa::log_info(tansy::cat("Cancelled ", kind.noun, " upload"));
}

// Without `versions` it has the modules' versions read and stored; with it, it judges them.
std::uint8_t TransmitOpManager::pv5_check_network_version(std::uint16_t minimum,
                                                          bool versions) try {
  const auto tree = try_pull_from_nonvol<nusa::ModsConfigured>(resource_path::mods_configured);
  if (!tree) return version_check::no_configuration;
  const auto too_old = [&](const nusa::Module* module) {
    return module->extstatus().fwrev() < minimum;
  };
  for (const ConstTreePlace& place : displays_in(tree->modsconfigured())) {
    if (leads_to_pv3(*place.ancestors.front())) continue;
    if (versions) {
      if (std::ranges::any_of(modules_of(*place.display), too_old)) return version_check::too_old;
    } else if (!poll_display(place.display->uuid(), [] { return true; })) {
      return version_check::unknown;
    }
  }
  return version_check::passed;
} catch (const std::exception& error) {
  nusa::log_error(tansy::cat("Unable to check the module versions: ", error.what()));
  return version_check::no_configuration;
}

}  // namespace pv5controller

#include "ops/transfer.h"

#include <pv5controller/clock.h>
#include <pv5controller/events.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <r3700/requests.h>
#include <tansy/text.h>

#include <algorithm>

#include "modules/addresses.h"
#include "modules/timing.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;
using tansy::TraceLevel;

constexpr auto cancel_check_interval = 100ms;
constexpr auto pause_before_file = 10s;
constexpr auto pause_after_file = 7s;
constexpr auto pause_between_recoveries = 1s;
constexpr int recoveries_after_cancel = 3;

constexpr std::uint8_t upload_pattern = 2;

constexpr std::size_t longest_raw_record = 1023;
constexpr std::size_t records_per_report = 100;
constexpr int failure_code = -1;

constexpr char breather[] = "A bit of a breather...";

bool lacks_current_framing(std::uint8_t code) {
  using namespace exchange_code;
  return code == unsupported || code == wrong_reply || code == no_reply || code == not_sent;
}

std::string client_suffix(const comm_option& port) {
  const auto network = std::ranges::find(port.networks, port.get_current_dest_addr(),
                                         &comm_option::network::get_client_uuid);
  if (!port.is_radio() || network == port.networks.end()) return {};
  return ", Client " + network->get_client_server_relationship();
}

class Transfer {
 public:
  Transfer(const Devices& devices, comm_option& port, const UploadFile& file, CancelLatch& cancel)
      : devices_(devices), modules_(devices.modules()), port_(port), file_(file), cancel_(cancel) {}

  bool run() {
    if (cancel_.cancelled()) return recover_from_cancel();
    if (!file_is_sendable()) return false;
    publish(0, "Starting bootload - " + port_name_ + client_suffix(port_) + "...");
    prepare_network();
    if (!start_bootloader()) return false;
    if (!wait_for_bootloader()) return recover_from_cancel();
    if (!send_records()) return false;
    finish();
    return true;
  }

 private:
  bool file_is_sendable() const {
    if (file_.records.empty()) {
      log(TraceLevel::error, "The file holds no records.");
      return false;
    }
    if (file_.longest_record() > longest_raw_record) {
      log(TraceLevel::error, "The file holds a record that is too long.");
      return false;
    }
    return true;
  }

  void prepare_network() {
    log(TraceLevel::info, "Preparing PV5 System...");
    modules_.pv5_identify_network(port_);
    modules_.idle_for(settle_time);
    modules_.pv5_set_passthrough(port_, every_display, all_modules, true, true);
    modules_.idle_for(settle_time);
    modules_.pv5_send_test_pattern(port_, every_display, all_modules, upload_pattern);
    modules_.idle_for(settle_time);
    modules_.pv5_send_display_mode(port_, every_display, all_modules,
                                   marrowby::MTRX_Display_Mode::test);
    modules_.idle_for(settle_time);
    modules_.pv5_set_passthrough_w_option(port_, every_display, all_modules, 1, true, true);
    modules_.idle_for(settle_time);
  }

  bool start_bootloader() {
    const std::string header = build_bootload_layer2_string(file_);
    const bool firmware = file_.kind.firmware;
    legacy_ = lacks_current_framing(modules_.pv5_send_bootload_command(
        port_, every_display, first_module, header, false, firmware));
    if (!legacy_) return true;
    if (!firmware) {
      log(TraceLevel::error,
          "Font upload not supported! Bootload PV5 system to latest version and retry.");
      modules_.bootloader_post_pv5_coms_process(port_);
      return false;
    }
    log(TraceLevel::error, "Switching to legacy mode.");
    modules_.pv5_set_passthrough(port_, every_display, first_module, true, false);
    modules_.pv5_send_bootload_command(port_, every_display, all_modules, header, true, true);
    return true;
  }

  /// False on a cancel.
  bool wait_for_bootloader() {
    log(TraceLevel::info, breather);
    for (auto waited = 0ms; waited < pause_before_file; waited += cancel_check_interval) {
      if (cancel_.cancelled()) return false;
      sleep_for(cancel_check_interval);
    }
    return true;
  }

  bool send_records() {
    subject_ = file_.kind.noun;
    log(TraceLevel::info, tansy::cat("Sending ", subject_, " v", file_.version, " to PV5 system"));
    if (!legacy_ && file_.longest_record() > r3700::max_fileblock_size) return bail_out();

    std::uint64_t sent = 0;
    for (std::size_t index = 0; index < file_.records.size(); ++index) {
      if (cancel_.cancelled()) return recover_from_cancel();
      const std::string& record = file_.records[index];
      if (!send_record(static_cast<std::uint16_t>(index + 1), record)) return bail_out();
      sent += sent_length(record);
      if (index % records_per_report == 0) {
        report_progress(static_cast<int>(std::min<std::uint64_t>(sent * 100 / file_.size, 100)));
      }
    }
    return true;
  }

  bool send_record(std::uint16_t block, const std::string& record) {
    if (!legacy_) {
      return modules_.pv5_send_fileblock(port_, block, ":" + record, record) == exchange_code::ok;
    }
    modules_.pv5_send_fileblock_legacy(port_, ":" + record, record);
    return true;  // the earlier bootloader acknowledges nothing
  }

  void finish() {
    report_progress(100);
    log(TraceLevel::info, breather);
    sleep_for(pause_after_file);
    publish(0, tansy::cat(subject_, " - ", port_name_, ": ", breather));
    log(TraceLevel::info, "Exiting bootloader");
    modules_.bootloader_post_pv5_coms_process(port_);
    log(TraceLevel::info, "Bootloading finished");
  }

  bool bail_out() {
    constexpr char text[] = "Bootloading failed. Bailing out...";
    log(TraceLevel::error, text);
    publish(failure_code, tansy::cat(subject_, " - port: ", port_name_, ": ", text));
    modules_.bootloader_post_pv5_coms_process(port_);
    return false;
  }

  // Repeated, because nothing acknowledges it and a busy bootloader may miss it.
  bool recover_from_cancel() {
    for (int round = 0; round < recoveries_after_cancel; ++round) {
      if (round > 0) sleep_for(pause_between_recoveries);
      modules_.bootloader_post_pv5_coms_process(port_);
    }
    return false;
  }

  void report_progress(int percent) const {
    log(TraceLevel::info, tansy::cat(percent, "%"), nusa::LogDestination::none);
    publish(percent, tansy::cat(subject_, " - ", port_name_, ": ", percent, "%"));
  }

  void log(TraceLevel level, std::string_view text,
           nusa::LogDestination destination = nusa::LogDestination::all,
           std::source_location where = std::source_location::current()) const {
    nusa::pv5_log(level, tansy::cat(subject_, " - ", text), port_, nusa::current_network,
                  destination, where);
  }

  void publish(int code, const std::string& description) const {
    publish_report(devices_.publisher, topic::bootloading_status, code, description);
  }

  const Devices& devices_;
  R3700Manager& modules_;
  comm_option& port_;
  const UploadFile& file_;
  CancelLatch& cancel_;
  const std::string port_name_ = port_.get_port_num_plaintext();
  const char* subject_ = file_.kind.activity;
  bool legacy_ = false;
};

}  // namespace

bool bootload_network(const Devices& devices, comm_option& port, const UploadFile& file,
                      CancelLatch& cancel) {
  return Transfer(devices, port, file, cancel).run();
}

}  // namespace pv5controller

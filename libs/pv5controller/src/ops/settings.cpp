#include "ops/settings.h"

#include <pv5controller/log/error_reporter.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/util/nonvol.h>
#include <tansy/text.h>

#include "ops/pos_snapshot.h"

namespace pv5controller {

Outcome outcome_of_command(const comm_option& port, std::string_view command, std::uint8_t flags) {
  if ((flags & status_flag::not_acknowledged) != 0) {
    nusa::pv5_log(tansy::TraceLevel::error, tansy::cat("No response to ", command, " command"),
                  port);
  }
  return done_if(flags == 0);
}

void report_comm_outcome(const Devices& devices, Outcome outcome) {
  if (outcome == Outcome::failed) devices.reporter().set_error(nusa::ErrorCode::DisplayCommError);
  if (outcome == Outcome::done) devices.reporter().clear_error(nusa::ErrorCode::DisplayCommError);
}

// The defaults of a message that was not read would darken the sign or take its frames away.
bool TransmitOpManager::read_setting(TransmitOpBit bit, const char* path,
                                     google::protobuf::Message& setting) {
  if (try_pull_from_nonvol(path, setting)) return true;
  retry_after_failed_read(bit, path);
  return false;
}

void TransmitOpManager::send_setting(TransmitOpBit bit, std::string_view command,
                                     const std::function<std::uint8_t(comm_option&)>& send) {
  forget_tries(bit);
  const auto to_network = [&](comm_option& port) {
    return outcome_of_command(port, command, send(port));
  };
  const auto to_port = [&](comm_option& port) {
    return PV5_tx_all_networks(devices_, port, to_network);
  };
  report_comm_outcome(devices_, run_parallel_transmit_op(ports, false, to_port));
}

void TransmitOpManager::pv5_send_font_style_all_ports() {
  clear_op(SendFontStyle);
  nusa::Format format;
  nusa::Font font;
  nusa::PV5Products products;
  if (!read_setting(SendFontStyle, resource_path::format, format) ||
      !read_setting(SendFontStyle, resource_path::font, font) ||
      !read_setting(SendFontStyle, resource_path::products, products)) {
    return;
  }
  send_setting(SendFontStyle, "font/style", [&](comm_option& port) {
    // The command marks a record with the format's layout, but every price keeps its own.
    data3_s unused;
    return devices_.modules().pv5_send_font_style(port, format, font, products, unused);
  });
}

void TransmitOpManager::pv5_send_frame_config_all_ports(const LiveRecords& records) {
  clear_op(SendFrameConfig);
  nusa::Frames frames;
  if (!read_setting(SendFrameConfig, resource_path::frames, frames)) return;
  const PosSnapshot pos(records.config, records.update, records.offsets);
  send_setting(SendFrameConfig, "frame config", [&](comm_option& port) {
    return devices_.modules().pv5_send_frame_config(port, frames, pos.config, pos.offsets);
  });
}

void TransmitOpManager::pv5_send_dimming_all_ports() {
  clear_op(SendDimming);
  nusa::Dimming dimming;
  if (!read_setting(SendDimming, resource_path::dimming, dimming)) return;
  send_setting(SendDimming, "dimming", [&](comm_option& port) {
    return devices_.modules().pv5_send_dimming(port, dimming);
  });
}

}  // namespace pv5controller

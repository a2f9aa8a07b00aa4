#include "route/operation_routes.h"

#include <pv5controller/events.h>
#include <pv5controller/log/log.h>
#include <tansy/text.h>

#include <cmath>

#include "panel/devices.h"
#include "panel/services.h"

namespace nusa {
namespace {

using namespace pv5controller;
using panel::engine;
using pylon::Context;
using tansy::cat;
using tansy::TraceLevel;

void enter_state(ErrorReporter& reporter, const std::shared_ptr<pylon::Publisher>& publisher,
                 AppState state) {
  reporter.set_state(state);
  publish_app_states(publisher, reporter);
}

std::int64_t calibration_percent(std::int32_t level) {
  constexpr float lowest = 16;
  constexpr float range = 112;
  return static_cast<std::int64_t>(std::floor((static_cast<float>(level) - lowest) / range * 100));
}

void check_radio_name(const pylon::Route& route, const std::string& name) {
  if (const auto fault = radio_name_fault(name)) {
    pylon::refuse(route.provider(), pylon::BadRequest, std::string(*fault));
  }
}

}  // namespace

void RunTestRoute::put_proto(Context&, const BaseMsg& request) {
  pv5_log(TraceLevel::verbose,
          cat("Test type: ", request.command(), " - Test subtype: ", request.value(),
              " - Test name: ", request.description()),
          LogDestination::file_and_console);
  test_type_ = request.command();
  test_subtype_ = request.value();
  engine.set_op(RunTest);
}

void RunTestRoute::get_proto(Context&, BaseMsg& reply) const {
  reply.set_command(test_type_);
  reply.set_value(test_subtype_);
  reply.set_description("Current Tests");
  reply.set_status(true);
}

void DetectDisplaysRoute::get_proto(Context&, BaseMsg& reply) const {
  reply.set_description("Starting addressing sequence...");
  enter_state(*error_reporter_, publisher_, Detect);
  engine.continue_detect_displays();
  engine.set_op(DetectDisplays);
}

void DetectDisplaysRoute::put_proto(Context&, const BaseMsg& request) {
  if (request.command() == "cancel") engine.cancel_detect_displays();
}

void ConfigureNetworkRoute::put_proto(Context&, const BaseMsg& request) {
  if (request.command() == "configure") {
    enter_state(*error_reporter_, publisher_, Configure);
    engine.continue_configure_networks();
    engine.configure_network(request.readdress());
  } else if (request.command() == "cancel") {
    engine.cancel_configure_networks();
  }
}

void BootloadDisplaysRoute::put_proto(Context&, const BaseMsg& request) {
  if (request.command() == "upload") engine.start_mod_fw_upload();
  if (request.command() == "cancel") engine.cancel_mod_upload();
}

void UploadFontFileRoute::put_proto(Context&, const BaseMsg& request) {
  if (request.command() == "upload") engine.configure_font_file_transmit_ops(request.description());
  if (request.command() == "cancel") engine.cancel_mod_upload();
}

void RunDisplayTPatRoute::put_proto(Context&, const DisplayTPat& request) {
  pv5_log(TraceLevel::verbose,
          cat("Running test pattern number ", request.test_pattern(), " for display address ",
              request.layer1_address(), " in display ", request.client_uuid()));
  engine.configure_display_tpat_transmit_ops(static_cast<std::uint8_t>(request.test_pattern()),
                                             static_cast<std::uint8_t>(request.layer1_address()),
                                             request.client_uuid());
}

void CalibrateModRoute::put_proto(Context&, const ModCalMsg& request) {
  log_info(cat("Calibrating mod with linear addr: ", request.linear_address(), " in client ",
               request.client_uuid(), " to ", calibration_percent(request.cal_level()), "%"));
  engine.configure_mod_cal_transmit_ops(static_cast<std::uint16_t>(request.linear_address()),
                                        static_cast<std::uint16_t>(request.cal_level()),
                                        request.client_uuid());
}

void ResetDisplaysRoute::get_proto(Context&, Err& reply) const {
  reply.set_description("Starting reset sequence...");
  engine.set_op(GlobalReset);
}

void ModStatusRoute::put_proto(Context&, const BaseMsg& request) {
  if (request.command() == "CANCEL-MOD-STATUS") {
    engine.cancel_get_mod_status();
    log_info("Cancelling mod status retrieval", LogDestination::ui);
  } else {
    engine.configure_get_mod_status_transmit_ops(request.command());
    log_info("Retrieving mod status for display with UUID: " + request.command(),
             LogDestination::ui);
  }
}

void StopRetriesRoute::put_proto(Context&, const Err&) {
  panel::manager->stop_price_retries = 1;
  panel::manager->price_retry_mode = 0;
  if (const auto reporter = panel::services().error_reporter) {
    reporter->clear_error(ErrorCode::PriceUpdateError);
  }
}

void RenameRadioRoute::put_proto(Context&, const RenameRadio& request) {
  check_radio_name(*this, request.new_name());
  pv5_log(TraceLevel::verbose, cat("Changing radio name to ", request.new_name(), " for UUID ",
                                   request.radio_uuid(), " on port ", request.server_port()));
  engine.configure_set_radio_name_transmit_ops(request.radio_uuid(), request.new_name(),
                                               request.server_port());
}

void ClientRadioConfigRoute::get_proto(Context&, ClientRadioConfigMsg&) const {
  engine.get_configure_digi_radio_transmit_ops();
}

void ClientRadioConfigRoute::put_proto(Context&, const ClientRadioConfigMsg& request) {
  check_radio_name(*this, request.name());
  engine.configure_digi_radio_transmit_ops(request);
}

void DisplayConfigRoute::put_proto(Context& context, const DisplayConfigMsg& request) {
  const bool queued = engine.update_display_frame_mapping(request.display(), request.client_uuid());
  context.reply.set_status(queued ? pylon::Ok : pylon::InternalServerError);
}

}  // namespace nusa

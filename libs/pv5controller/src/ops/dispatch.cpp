#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/panel/keypad.h>

#include "ops/guarded.h"

namespace pv5controller {

struct TransmitOpManager::Operation {
  /// When an operation clears its bit. A bit that is set again after a `first` is a new request.
  enum class Clears { first, later };

  TransmitOpBit bit;
  const char* name;
  std::function<void(TransmitOpManager&, const LiveRecords&)> body;
  Clears clears;
  std::optional<nusa::AppState> state = {};  ///< In force while it runs.
};

/// In order of priority.
std::span<const TransmitOpManager::Operation> TransmitOpManager::operations() {
  using Engine = TransmitOpManager;
  using enum Operation::Clears;
  const auto plain = [](void (Engine::*body)()) {
    return [body](Engine& engine, const LiveRecords&) { (engine.*body)(); };
  };
  static const Operation table[] = {
      {GlobalReset, "Reset", plain(&Engine::pv5_global_reset_all_ports), later,
       nusa::GlobalResetAllNetworks},
      {GetRadioConfig, "Reading the radio", plain(&Engine::get_radio_config_msg_ui), later},
      {SetRadioConfig, "Configuring the radio", plain(&Engine::set_client_radio_config), later},
      {BlankDisplays, "Blanking", plain(&Engine::pv5_do_send_blank_command_wrapper), first},
      {SetRadioName, "Renaming", plain(&Engine::radio_set_node_identifier_from_uuid), first},
      {BootloadModules, "Firmware upload", plain(&Engine::bootload_all_ports), later},
      {LoadFonts, "Font upload", plain(&Engine::load_fonts_all_ports), later},
      {DetectDisplays, "Detection", plain(&Engine::pv5_multi_network_detect_mods), later,
       nusa::Detect},
      {ConfigureModules, "Configuration",
       plain(&Engine::pv5_send_pending_mod_configuration_all_ports), first, nusa::Configure},
      {DisplayTestPattern, "Test pattern", plain(&Engine::run_display_tpat), later},
      {DimmingCalibration, "Calibration", plain(&Engine::pv5_send_dimming_calibration_wrapper),
       later},
      {RunTest, "Test", plain(&Engine::pv5_run_test_wrapper), first},
      {SendFontStyle, "Font style", plain(&Engine::pv5_send_font_style_all_ports), first},
      {SendFrameConfig, "Frame configuration", &Engine::pv5_send_frame_config_all_ports, first},
      {SendDimming, "Dimming", plain(&Engine::pv5_send_dimming_all_ports), first},
      {SendProductId, "Content mapping", plain(&Engine::pv5_send_product_id_single), first},
      {UpdatePrices, "Price update", &Engine::update_all_prices, first},
      {PosPriceChange, "POS price change", &Engine::GPOnPOSPriceChange, first},
      {GetModStatus, "Display status", plain(&Engine::pv5_get_mod_status_display), later},
      {UpdateRssiLeds, "Signal strength", plain(&Engine::update_rssi_leds_all_ports), later},
      {GetSingleModStatus, "Module status", plain(&Engine::net_status_get_single_mod), later},
  };
  return table;
}

void TransmitOpManager::run_op(data3_s* prices, data3_s* display_prices, PosConfig_s& config,
                               const PosPriceUpdate_s& update, POSoffs_s* offsets) {
  for (const Operation& operation : operations()) {
    if (!op_set(operation.bit)) continue;
    // Prices that wait for the batch timer hold back everything after them.
    if (operation.bit != UpdatePrices || batch_price_timer_.isExpired()) {
      run(operation, {prices, display_prices, config, update, offsets});
    }
    return;
  }
}

void TransmitOpManager::run(const Operation& operation, const LiveRecords& records) {
  if (!run_as_operation(operation.name, [&] { operation.body(*this, records); })) {
    run_as_operation("Recovery", [&] { undo(operation); });
  }
}

void TransmitOpManager::undo(const Operation& operation) {
  if (operation.clears == Operation::Clears::later) finish_request(operation.bit);
  if (operation.state && !op_set(operation.bit)) devices_.leave_state(*operation.state);
  devices_.keypad().enable_coldkeys();
}

bool TransmitOpManager::run_as_operation(std::string_view name, const std::function<void()>& body) {
  ++operations_running_;
  const bool ended_normally = guarded(name, [&] {
    body();
    return true;
  });
  if (--operations_running_ == 0) note_ports_changed();
  return ended_normally;
}

}  // namespace pv5controller

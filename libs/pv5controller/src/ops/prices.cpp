#include <pv5controller/events.h>
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/panel/lcd.h>
#include <pv5controller/radio/pv3_radio.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/util/nonvol.h>

#include "ops/legacy.h"
#include "ops/port_list.h"
#include "ops/pos_snapshot.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;
using nusa::ErrorCode;

/// What the price update ORs into its result, besides the codes of the module protocol.
namespace price_code {
constexpr std::uint8_t starts_retries = 0x01;
constexpr std::uint8_t not_stored = starts_retries;
constexpr std::uint8_t network_unusable = 0x08;
constexpr std::uint8_t detection_pending = 0x40;
constexpr std::uint8_t network_mismatch = 0x80;
constexpr std::uint8_t no_response = 0xFF;
}  // namespace price_code

constexpr auto driver_start_time = 15s;

const char* description_of(std::uint8_t result) {
  if (result == 0) return "Successfully updated all ports";
  return result == price_code::no_response ? "No Response" : "Error in response";
}

void change_flags(PosConfig_s& live_config, std::uint16_t set, std::uint16_t clear) {
  const auto lock = lock_sign_state();
  live_config.clear_flags(clear);
  live_config.set_flags(set);
}

void start_retries_unless_stopped(const Devices& devices) {
  if (devices.modules().stop_price_retries.exchange(0) != 0) return;
  devices.modules().price_retry_mode = 1;
  devices.reporter().set_error(ErrorCode::PriceUpdateError);
}

void report_failure(const Devices& devices, std::uint8_t result) {
  if (devices.modules().function_number == sign_function::gas_price &&
      (result & price_code::starts_retries) != 0) {
    start_retries_unless_stopped(devices);
  }
  const bool silent = result == price_code::no_response;
  devices.reporter().clear_error(silent ? ErrorCode::DisplayCommError : ErrorCode::DisplayNoComm);
  devices.reporter().set_error(silent ? ErrorCode::DisplayNoComm : ErrorCode::DisplayCommError);
}

void report_success(const Devices& devices) {
  devices.modules().price_retry_mode = 0;
  devices.modules().stop_price_retries = 0;
  for (const auto error :
       {ErrorCode::PriceUpdateError, ErrorCode::DisplayNoComm, ErrorCode::DisplayCommError}) {
    devices.reporter().clear_error(error);
  }
}

}  // namespace

/// One run of the price update, shared by its port threads. Each step returns its `price_code`s.
class TransmitOpManager::PriceUpdate {
 public:
  PriceUpdate(TransmitOpManager& engine, const LiveRecords& records)
      : engine_(engine),
        devices_(engine.devices_),
        pos_(records.config, records.update, records.offsets) {}

  std::uint8_t send_to_all_ports() const {
    std::atomic<std::uint8_t> result = 0;
    const Outcome outcome = run_parallel_transmit_op(engine_.ports, false, [&](comm_option& port) {
      result |= update_display_prices(port);
      devices_.lcd().blk(2);
      return Outcome::done;
    });
    const bool port_lost = outcome == Outcome::failed || engine_.configured_port_is_missing();
    return port_lost ? price_code::no_response : result.load();
  }

 private:
  std::uint8_t update_display_prices(comm_option& port) const {
    if (!port.is_pv3()) return DisplayPV5PriceUpdate(port);
    if (yields_to_detection()) return price_code::detection_pending;
    await_restarted_drivers(port);
    return DisplayR3700MsgToAllDrivers(port);
  }

  std::uint8_t DisplayPV5PriceUpdate(comm_option& port) const {
    if (!port.is_radio()) return devices_.modules().pv5_update_prices(port, 0, devices_.publisher);
    std::uint8_t code = 0;
    for (std::size_t network = 0; network < port.networks.size(); ++network) {
      code |= update_radio_network(port, network);
    }
    return code;
  }

  std::uint8_t update_radio_network(comm_option& port, std::size_t network) const {
    if (port.networks[network].get_client_uuid().empty()) {
      return pass_over(port.networks[network], price_code::no_response);
    }
    if (const auto code = static_cast<std::uint8_t>(devices_.try_select_network(port, network))) {
      publish_report(devices_.publisher, topic::price_change_status, price_code::no_response,
                     "Price update failed: Could not reach " + describe_network(port, network));
      mark_failed(port.networks[network]);
      return code;
    }
    return devices_.modules().pv5_update_prices(port, network, devices_.publisher);
  }

  /// A network that is sent nothing has failed with the code, unless it has no displays.
  std::uint8_t pass_over(comm_option::network& network, std::uint8_t code) const {
    if (network.display_uuids.empty()) return 0;
    mark_failed(network);
    return code;
  }

  void mark_failed(comm_option::network& network) const {
    network.set_price_change_error(true);
    for (const std::string& uuid : network.display_uuids) {
      devices_.modules().log_status_change(uuid, nusa::price_update_failure);
      devices_.modules().log_price_sync_change(uuid, nusa::price_update_failure);
    }
  }

  /// Drivers take long, so a detection goes first and the prices follow it.
  bool yields_to_detection() const {
    if (!engine_.op_set(DetectDisplays)) return false;
    engine_.set_op(UpdatePrices);
    return true;
  }

  void await_restarted_drivers(comm_option& port) const {
    const bool retrying = devices_.modules().price_retry_mode != 0 &&
                          !devices_.reporter().get_state(nusa::Detect) &&
                          !devices_.reporter().get_state(nusa::Configure);
    if (!retrying || !devices_.modules().IdentifyThinDriverAddress(port, first_driver_address))
      return;
    nusa::pv5_log(tansy::TraceLevel::info,
                  "PV3 network identified during retry, waiting for initialization...", port);
    sleep_unless_stopped(driver_start_time);
  }

  std::uint8_t DisplayR3700MsgToAllDrivers(comm_option& port) const {
    if (port.is_radio()) devices_.legacy_radio().getNetworks(port, false);
    std::size_t count = port.networks.size();
    std::uint8_t code = 0;
    bool yielded = false;
    for (std::size_t index = 0; index < port.networks.size() && !yielded; ++index) {
      auto& network = port.networks[index];
      if (port.is_radio() && network.get_atn_number().empty()) {
        // The radio does not list the network; the wrong count raises the mismatch.
        ++count;
        code |=
            pass_over(network, network.get_client_uuid().empty() ? price_code::no_response
                                                                 : price_code::network_mismatch);
      } else if (const std::uint8_t failure = prepare_drivers(port, index)) {
        code |= failure;
      } else {
        code |= update_drivers(port, index, yielded);
      }
    }
    if (yielded) return code | price_code::detection_pending;
    if (engine_.Check_for_Network_Mismatch(count) == 0) return code;
    devices_.legacy_radio().timer.set(mismatch_recheck_delay);
    return code | price_code::network_mismatch;
  }

  std::uint8_t prepare_drivers(comm_option& port, int network) const {
    if (!port.is_radio()) return 0;
    try {
      const int code = devices_.try_select_network(port, network);
      devices_.modules().fill_network_pv3_conversion_table(network, port);
      return code;
    } catch (const std::exception&) {
      nusa::pv5_log(tansy::TraceLevel::error,
                    "Error setting client radio. Run detect and save to resolve.", port, network);
      return price_code::network_unusable;
    }
  }

  std::uint8_t update_drivers(comm_option& port, int network, bool& yielded) const {
    if (!port.networks[network].display_uuids.empty() && !devices_.modules().has_drivers(network)) {
      return pass_over(port.networks[network], price_code::network_unusable);
    }
    std::uint8_t code = 0;
    for (int position = 0; position < drivers_per_network; ++position) {
      yielded = yields_to_detection();
      if (yielded) return code;
      code |= devices_.modules().pv3_nat_table_msg(true, port, position, network, pos_.config,
                                                   pos_.offsets);
    }
    port.networks[network].set_price_change_error(code != 0);
    if (code == 0)
      publish_network_price_success(devices_.publisher, describe_network(port, network));
    return code;
  }

  TransmitOpManager& engine_;
  const Devices& devices_;
  const PosSnapshot pos_;
};

void TransmitOpManager::update_all_prices(const LiveRecords& records) {
  // The sign is sent the stored prices and mappings, so held ones are stored first. The bit then
  // stays set, and the update follows the font style that the store has requested.
  const bool outdated = holds_unstored();
  if (outdated) {
    GPOnPOSPriceChange(records);
    if (!holds_unstored()) return;
  }

  log_price_lifecycle(nusa::price_sync_pending);
  clear_op(UpdatePrices);
  change_flags(records.config, pos_flag::updating | pos_flag::initialised,
               pos_flag::prices_changed);

  std::uint8_t result = price_code::no_response;
  run_as_operation("Price update",
                   [&] { result = PriceUpdate(*this, records).send_to_all_ports(); });
  if (outdated) result |= price_code::not_stored;

  if (result == 0) clear_op(PriceUpdateOk);
  publish_report(devices_.publisher, topic::price_change_status, result, description_of(result));
  change_flags(records.config, result == 0 ? 0 : pos_flag::update_failed,
               pos_flag::update_failed | pos_flag::updating);
  log_price_lifecycle(result == 0 ? nusa::price_update_ok : nusa::price_update_failure);
  if (result == 0) {
    report_success(devices_);
  } else {
    report_failure(devices_, result);
  }
}

bool TransmitOpManager::configured_port_is_missing() {
  // When the tree cannot be read, the one read last is the best guess.
  if (auto tree = try_pull_from_nonvol<nusa::ModsConfigured>(resource_path::mods_configured)) {
    last_configured_tree_ = std::move(*tree);
  }
  const auto unreachable = unreachable_displays(ports, last_configured_tree_.modsconfigured());
  for (const ConstTreePlace& place : unreachable) {
    log_price_sync_change(place.display->uuid(), nusa::price_update_failure);
  }
  return !unreachable.empty();
}

}  // namespace pv5controller

// Test patterns, the dimming calibration and the loopback tests.
#include <pv5controller/events.h>
#include <pv5controller/log/log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/ports/loopback.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/util/nonvol.h>
#include <pylon/exceptions.h>
#include <tansy/text.h>

#include "modules/addresses.h"
#include "modules/timing.h"
#include "ops/port_list.h"
#include "ops/settings.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t no_pattern = 0;

struct LoopbackTest {
  std::string_view name;
  bool (*run)(IGpioInterface&);
};

constexpr LoopbackTest loopback_tests[] = {
    {"485_cross_loopback", Do485CrossLoopback},
    {"485_a_internal_loopback", Do485AInternalLoopback},
    {"485_b_internal_loopback", Do485BInternalLoopback},
    {"232_loopback", Do232Loopback},
};

void show_on_display(R3700Manager& modules, comm_option& port, std::uint8_t address,
                     std::uint8_t pattern) {
  using enum marrowby::MTRX_Display_Mode;
  modules.pv5_set_grandparent_passthrough(port, true);
  modules.pv5_send_display_mode(port, address, all_modules, pattern == no_pattern ? normal : test);
  modules.idle_for(settle_time);
  if (pattern != no_pattern) modules.pv5_send_test_pattern(port, address, all_modules, pattern);
  modules.pv5_set_grandparent_passthrough(port, false);
}

void show_on_port(const Devices& devices, comm_option& port, std::uint8_t pattern) {
  if (!port.is_radio()) {
    devices.modules().pv5_send_mixed_tpat(port, pattern, 0);
    return;
  }
  for (std::size_t network = 0; network < port.networks.size(); ++network) {
    if (port.networks[network].get_client_uuid().empty()) continue;
    if (devices.try_select_network(port, network) != 0) continue;
    devices.modules().pv5_send_mixed_tpat(port, pattern, static_cast<int>(network));
  }
}

}  // namespace

comm_option* TransmitOpManager::reach_requested_client(TransmitOpBit bit,
                                                       const std::string& client_uuid,
                                                       std::string_view when_missing,
                                                       const char* when_failed) {
  if (comm_option* port = find_port_of_client(ports, client_uuid)) {
    const Selection selection = devices_.select_client(*port, client_uuid, when_failed);
    if (selection == Selection::selected) return port;
    if (selection == Selection::failed && may_try_again(bit)) return nullptr;
    nusa::log_error("Unable to select client " + client_uuid + ", giving up");
  } else {
    nusa::log_error(tansy::cat("Comm port for client ", client_uuid, when_missing));
  }
  finish_request(bit);
  return nullptr;
}

void TransmitOpManager::run_display_tpat() {
  const auto request = take_request(DisplayTestPattern, test_pattern_request_);
  comm_option* port =
      reach_requested_client(DisplayTestPattern, request.client_uuid,
                             " not found...aborting for this display", Devices::destination_aborts);
  if (port == nullptr) return;
  show_on_display(devices_.modules(), *port, request.layer1_address, request.pattern);
  finish_request(DisplayTestPattern);
}

void TransmitOpManager::pv5_send_dimming_calibration_wrapper() {
  const auto request = take_request(DimmingCalibration, calibration_request_);
  comm_option* port = reach_requested_client(DimmingCalibration, request.client_uuid, " not found",
                                             Devices::selection_aborts);
  if (port == nullptr) return;
  finish_request(DimmingCalibration);
  const auto flags =
      devices_.modules().pv5_send_dimming_calibration(*port, request.address, request.value);
  report_comm_outcome(devices_, outcome_of_command(*port, "calibration", flags));
}

void TransmitOpManager::pv5_run_test_wrapper() try {
  clear_op(RunTest);
  nusa::BaseMsg request;
  if (pull_data_from_nonvol(resource_path::run_test, request).empty()) {
    nusa::log_error("Empty Test Received");
    return;
  }
  publish_event(devices_.publisher, topic::test_update,
                run_pv5_test(request.command(), static_cast<std::uint8_t>(request.value())));
} catch (const pylon::SerdesException& error) {
  nusa::log_error(tansy::cat("PYLON error: ", error.what()));
}

nusa::TestUpdateMsg TransmitOpManager::run_pv5_test(const std::string& name, std::uint8_t pattern) {
  nusa::TestUpdateMsg result;
  result.set_type(name);
  // Only the person who looks at the sign can pass a pattern.
  if (name == "test_pattern") {
    for (comm_option& port : ports) {
      if (port.has_connected_networks()) show_on_port(devices_, port, pattern);
    }
  }
  for (const LoopbackTest& test : loopback_tests) {
    if (test.name == name) result.set_pass(test.run(devices_.gpio()));
  }
  return result;
}

}  // namespace pv5controller

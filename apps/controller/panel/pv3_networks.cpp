#include "panel/pv3_networks.h"

#include <pv5controller/log/error_reporter.h>
#include <pv5controller/log/log.h>
#include <pv5controller/sign_state.h>
#include <pv5controller/status/network_status.h>
#include <pv5controller/util/utilities.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/functions.h"
#include "panel/legacy_timers.h"
#include "panel/menu_state.h"
#include "panel/services.h"

namespace panel {
namespace {

using namespace pv5controller;
using namespace std::chrono_literals;

constexpr auto mismatch_poll_period = 30s;
constexpr double discovery_settle_seconds = 0.5;
constexpr std::uint16_t network_settle_tenths = 3;

std::uint8_t networks_last_seen = 0;

/// Returns the number of networks that the radio has found.
std::uint8_t discover(comm_option& port) {
  pv3_radio->SendRadioString("\r", port);
  comm_option copy = port;
  const std::uint8_t found = engine.RadioGetNetworks(copy, false, false);
  for (auto& network : port.networks)
    network.set_price_change_error(network.get_atn_number().empty());
  return found;
}

/// The engine raises or clears its flag and the error. A mismatch is polled again later.
bool check_for_mismatch(std::uint8_t count) {
  const bool mismatch = engine.Check_for_Network_Mismatch(count) != 0;
  if (mismatch) pv3_radio->timer.set(mismatch_poll_period);
  return mismatch;
}

void force_price_retry() {
  {
    const auto lock = lock_sign_state();
    pos_link.config.set_flags(pos_flag::update_failed);
  }
  manager->price_retry_mode = 1;
  const Services given = services();
  given.error_reporter->set_error(nusa::ErrorCode::PriceUpdateError);
  if (given.network_status) {
    given.network_status->set_and_publish_price_lifecycle(nusa::price_update_failure);
  }
}

void light_sign(comm_option& port, const SolviConfig_s& config) {
  manager->SendCmndSetDimming(port, pv3_radio, config.dimMode, config.manualLevel);
  auto lock = lock_sign_state();
  manager->sign_config.autoLevel = config.manualLevel;
  const bool was_dark = eeprom.legacy.sign_config.levelZero != 0;
  lock.unlock();
  if (!was_dark) return;
  run_message_on_all_networks(port, let_network_settle);
}

}  // namespace

void discover_pv3_radio_networks() {
  port_selection.index = 0;
  if (stored_function() == sign_function::xpbr) return;

  std::optional<std::uint8_t> first_count;
  for (std::size_t index = 0; index < engine.ports.size(); ++index) {
    if (!engine.ports[index].is_pv3_radio()) continue;
    port_selection.index = index;
    const std::uint8_t count = discover(engine.ports[index]);
    if (!first_count) first_count = count;
  }
  pv5_sleep(discovery_settle_seconds);
  if (first_count) check_for_mismatch(*first_count);
}

void pv3_mismatch_check() {
  if (engine.network_mismatch && pv3_radio->timer.isExpired() && panel_is_idle()) {
    keypad->RunColdFunc(pv3_mismatch_poll);
  }
}

void pv3_mismatch_poll() {
  nusa::log_info("Starting PV3 network mismatch correction poll");
  std::uint8_t expected = 0;
  std::uint8_t found = 0;
  const auto port = std::ranges::find_if(engine.ports, &comm_option::is_pv3);
  if (port != engine.ports.end()) {
    comm_option copy = *port;
    expected = pv3_radio->ReadNumNetworks(copy);
    found = engine.RadioGetNetworks(copy, false, false);
  }

  const bool some_came_back = std::exchange(networks_last_seen, found) < found && found < expected;
  if (check_for_mismatch(found)) {
    nusa::log_info("PV3 network mismatch still detected");
    if (!some_came_back) return;
  }
  force_price_retry();
  nusa::log_info("PV3 network mismatch rectified");
}

void select_network(comm_option& port, std::uint8_t network) {
  if (port.is_pv3()) {
    pv3_radio->setNetwork(port, network);
  } else {
    pv5_radio->SetNetwork(port, network);
  }
}

bool let_network_settle() {
  return timed_wait(timer::menu, network_settle_tenths, key_class::leave);
}

void on_all_networks(comm_option& port, const std::function<void()>& send,
                     const std::function<void()>& settle) {
  const std::uint8_t count = pv3_radio->ReadNumNetworks(port);
  if (count < 2) return send();
  for (std::uint8_t network = 0; network < count; ++network) {
    select_network(port, network);
    send();
    settle();
  }
}

void run_message_on_all_networks(comm_option& port, const std::function<void()>& settle) {
  on_all_networks(
      port, [&] { manager->SendCmndRunMessage(port, legacy_broadcast_address); }, settle);
}

void apply_pos_dimming() {
  pos_link.dimmingFromPos = false;
  const SolviConfig_s config = copy_sign_state(manager->sign_config);
  if (config.levelZero) {
    manager->SendCmndBlankSign(current_port(), pv3_radio, legacy_broadcast_address);
  } else {
    light_sign(current_port(), config);
  }
  const auto lock = lock_sign_state();
  eeprom.legacy.sign_config = manager->sign_config;
  // The POS may have changed its mind during the send; the image says what the sign was sent.
  eeprom.legacy.sign_config.levelZero = config.levelZero;
}

}  // namespace panel

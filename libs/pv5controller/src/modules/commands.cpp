// The module commands that control the chain itself, test patterns and blanking.
#include <pv5controller/modules/r3700_manager.h>
#include <r3700/factories.h>

#include <algorithm>
#include <array>

#include "modules/module_link.h"

namespace pv5controller {
namespace {

using marrowby::MTRX_Display_Mode;

constexpr auto identify_pause = 250ms;
constexpr auto radio_command_timeout = 8500ms;  // the module has to talk to its radio first
constexpr std::uint8_t single_attempt = 1;
constexpr std::uint8_t no_test_pattern = 0;

struct PatternPair {
  std::uint8_t module;
  std::uint8_t driver;
};

constexpr std::array<PatternPair, 8> driver_patterns{
    {{6, 13}, {7, 14}, {9, 2}, {20, 8}, {24, 9}, {28, 1}, {29, 1}, {31, 3}}};

std::uint8_t driver_pattern(std::uint8_t pattern) {
  const auto pair = std::ranges::find(driver_patterns, pattern, &PatternPair::module);
  return pair == driver_patterns.end() ? no_test_pattern : pair->driver;
}

// Returns false when the network is known to be in that mode already.
bool note_display_mode(comm_option& port, int network, MTRX_Display_Mode mode) {
  if (network < 0 || network >= std::ssize(port.networks)) return true;
  const bool changes = port.networks[network].get_display_mode() != mode;
  port.networks[network].set_display_mode(mode);
  return changes;
}

}  // namespace

std::uint8_t R3700Manager::pv5_set_passthrough_w_option(comm_option& port, std::uint8_t address,
                                                        std::uint16_t target, std::uint8_t option,
                                                        bool first, bool second) {
  const auto packet = r3700::create_passthrough_packet(address, target, option, first, second);
  return pv5_service_tx_w_retries(port, packet, reply_timeout, retries_for(target));
}

std::uint8_t R3700Manager::pv5_set_passthrough(comm_option& port, std::uint8_t address,
                                               std::uint16_t target, bool first, bool second) {
  return pv5_set_passthrough_w_option(port, address, target, 0, first, second);
}

std::uint8_t R3700Manager::pv5_set_grandparent_passthrough(comm_option& port, bool on) {
  return pv5_set_passthrough(port, 0, first_module, on, false);
}

std::uint8_t R3700Manager::pv5_global_reset(comm_option& port) {
  pv5_set_passthrough(port, 0, all_modules, true, true);
  return ModuleLink(*this, port).broadcast(r3700::create_global_reset_packet());
}

std::uint8_t R3700Manager::pv5_send_identify(comm_option& port) {
  return ModuleLink(*this, port).command(r3700::create_identify_packet());
}

bool R3700Manager::pv5_identify_network(comm_option& port) {
  if (pv5_set_grandparent_passthrough(port, false) != exchange_code::ok) {
    // Modules whose pass-through was left on may be talking over each other.
    pv5_set_passthrough(port, 0, all_modules, false, false);
    idle_for(identify_pause);
    pv5_send_identify(port);
    idle_for(identify_pause);
    if (pv5_set_grandparent_passthrough(port, false) != exchange_code::ok) return false;
  }
  return pv5_send_identify(port) == exchange_code::ok;
}

std::uint8_t R3700Manager::pv5_send_display_mode(comm_option& port, std::uint8_t address,
                                                 std::uint16_t target, MTRX_Display_Mode mode) {
  const auto packet = r3700::create_display_mode_packet(address, target, mode);
  return pv5_service_tx_w_retries(port, packet, reply_timeout, retries_for(target));
}

std::uint8_t R3700Manager::pv5_send_test_pattern(comm_option& port, std::uint8_t address,
                                                 std::uint16_t target, std::uint8_t pattern) {
  const auto packet =
      r3700::create_test_pattern_packet(address, target, marrowby::Test_Pattern{pattern}, 0, {});
  if (!packet) return exchange_code::not_sent;
  return pv5_service_tx_w_retries(port, *packet, reply_timeout, retries_for(target));
}

nusa::TestUpdateMsg R3700Manager::pv5_send_mixed_tpat(comm_option& port, std::uint8_t pattern,
                                                      int network) {
  if (port.is_pv3()) {
    for (int sent = 0; sent < legacy_broadcast_count; ++sent) {
      SendCmndTestPattern(port, legacy_broadcast_address, driver_pattern(pattern));
    }
    return {};
  }
  const bool testing = pattern != no_test_pattern;
  const auto mode = testing ? MTRX_Display_Mode::test : MTRX_Display_Mode::normal;
  pv5_set_grandparent_passthrough(port, true);
  if (note_display_mode(port, network, mode) || !testing) {
    pv5_send_display_mode(port, 0, all_modules, mode);
    idle_for(settle_time);
  }
  if (testing) pv5_send_test_pattern(port, 0, all_modules, pattern);
  pv5_set_grandparent_passthrough(port, false);
  return {};
}

std::uint8_t R3700Manager::pv5_send_latch(comm_option& port) {
  return ModuleLink(*this, port).broadcast(r3700::create_latch_packet(all_modules));
}

std::uint8_t R3700Manager::radio_send_set_radio_name_packet(comm_option& port,
                                                            const std::string& name) {
  return pv5_service_tx_w_retries(port, r3700::create_radio_name_packet(name),
                                  radio_command_timeout, single_attempt);
}

std::uint8_t R3700Manager::radio_send_set_RSSI_packet(comm_option& port) {
  return pv5_service_tx_w_retries(port, r3700::create_rssi_led_packet(), radio_command_timeout,
                                  single_attempt);
}

bool R3700Manager::tx_blank_command_wrapper(comm_option& port, std::uint8_t sub_address,
                                            std::uint16_t target, bool blank) {
  // The first module does not acknowledge a blank of its own display.
  const bool own_display = sub_address == 1;
  const auto packet = r3700::create_blank_sign_wrapper_packet(sub_address, target, blank);
  const auto retries = own_display ? send_only : usual_retries;
  if (pv5_service_tx_w_retries(port, packet, reply_timeout, retries) != exchange_code::ok) {
    return false;
  }
  if (sub_address == 0 || (own_display && target == first_module)) return true;
  const auto outcome = ModuleLink(*this, port).await_wrapper();
  return outcome.status == WrapperStatus::done || target == all_modules;
}

}  // namespace pv5controller

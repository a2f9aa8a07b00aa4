#include "panel/pv3_networks.h"

#include <gtest/gtest.h>
#include <pv5controller/log/error_reporter.h>
#include <sim/driver_network.h>
#include <sim/legacy_radio.h>
#include <test_support/simulated_port.h>
#include <test_support/test_clock.h>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/front_panel.h"
#include "panel/menu_state.h"
#include "panel/services.h"

namespace panel {
namespace {

using namespace pv5controller;
using namespace std::chrono_literals;

/// Three configured networks behind a PV3 radio on the second port.
class Pv3Networks : public testing::Test {
 protected:
  Pv3Networks() {
    store_services({reporter, nullptr, nullptr});
    connect_devices();
    manager->InitR3700(engine.ports, gpio, keypad, lcd, serial, {});
    comm_option& port = line.port;
    port.set_radio(true);
    port.set_pv3(true);
    for (std::uint8_t entry = 0; entry < 3; ++entry) {
      auto& network = port.add_network();
      network.set_client_uuid(address(entry));
      network.set_atn_number(entry);
      network.display_uuids = {"display"};
    }
    manager->pv3_network_count = 3;
    engine.ports = {comm_option(), port};
  }

  ~Pv3Networks() override { release_services(); }

  static std::string address(int entry) { return "00112233440" + std::to_string(entry); }
  void bring_up(int entry) { radio.set_entry(entry, address(entry), drivers[entry]); }

  /// True when the poll has entered the retry state, which is then left again.
  bool poll_forces_retry() {
    pv3_mismatch_poll();
    reporter->clear_error(nusa::ErrorCode::PriceUpdateError);
    return manager->price_retry_mode.exchange(0) != 0;
  }

  test::TestClock clock;
  const std::shared_ptr<nusa::ErrorReporter> reporter = nusa::make_error_reporter();
  sim::DriverNetwork drivers[3]{sim::DriverNetwork(1), sim::DriverNetwork(1),
                                sim::DriverNetwork(1)};
  sim::LegacyRadio radio;
  test::SimulatedPort line{radio, "1.3:00"};
};

TEST_F(Pv3Networks, NetworksThatComeBackAreSentThePricesAgain) {
  bring_up(0);
  discover_pv3_radio_networks();
  EXPECT_EQ(port_selection.index, 1U);
  EXPECT_EQ(reporter->get_highest_priority_error_code(), nusa::ErrorCode::NetworkMismatch);

  pv3_mismatch_check();
  EXPECT_EQ(keypad->cold_func, nullptr);
  clock.advance(31s);
  pv3_mismatch_check();
  EXPECT_EQ(keypad->cold_func, pv3_mismatch_poll);

  EXPECT_TRUE(poll_forces_retry()) << "the first poll has seen none before";
  EXPECT_FALSE(poll_forces_retry());
  bring_up(1);
  EXPECT_TRUE(poll_forces_retry());
  EXPECT_TRUE(engine.network_mismatch);
  bring_up(2);
  EXPECT_TRUE(poll_forces_retry());
  EXPECT_EQ(reporter->get_highest_priority_error_code(), std::nullopt);
}

TEST_F(Pv3Networks, PosDimmingDarkensAndLightsEveryNetwork) {
  for (int entry = 0; entry < 3; ++entry) bring_up(entry);
  port_selection.index = 1;
  // Nothing ticks the timers here, so ESC ends the pause after each network.
  install_keys({});
  keypad->set_NoKeyUpdates([] { keypad->type('q'); });

  manager->sign_config.levelZero = 1;
  keypad->RunColdKey(apply_pos_dimming);
  for (const auto& network : drivers) EXPECT_TRUE(network.driver(1).blanked);

  manager->sign_config = {.manualLevel = 20, .marker = solvi_config_marker};
  pos_link.dimmingFromPos = true;
  refresh_eeprom_image();  // It is often due when the dimming had to wait for an operation.
  keypad->RunColdKey(apply_pos_dimming);
  for (const auto& network : drivers) {
    EXPECT_FALSE(network.driver(1).blanked);
    EXPECT_EQ(network.driver(1).dimming_level, 20);
  }
  EXPECT_EQ(eeprom.legacy.sign_config.autoLevel, 20);
}

TEST_F(Pv3Networks, WithoutAPv3PortThePollFindsNone) {
  engine.ports.pop_back();
  port_selection.index = 1;
  EXPECT_EQ(&current_port(), &engine.ports[0]);
  EXPECT_FALSE(poll_forces_retry());
}

}  // namespace
}  // namespace panel

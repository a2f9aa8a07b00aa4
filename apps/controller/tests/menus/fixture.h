#pragma once

#include <gtest/gtest.h>
#include <pv5controller/log/error_reporter.h>
#include <sim/driver_network.h>
#include <sim/legacy_radio.h>
#include <test_support/resource_server.h>
#include <test_support/simulated_port.h>
#include <test_support/test_clock.h>

#include <functional>
#include <string>
#include <vector>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/menus/menus.h"

namespace panel {

/// Once the LCD shows `screen`, the operator does `action` and types `keys`. A screen is written as
/// its two lines without trailing blanks, and a bar between them.
struct Step {
  std::string screen;
  std::string keys{};
  std::function<void()> action{};
};

using Script = std::vector<Step>;

Script operator+(Script first, const Script& second);

/// The screens on the test's own thread, with two networks of three drivers behind a PV3 radio.
class Menus : public testing::Test {
 protected:
  Menus();
  ~Menus() override;

  /// Runs a cold function and plays the script to it. True when it then ends by itself; otherwise
  /// the program is stopped, for as long as that takes.
  static bool walk(pv5controller::KeyFunction function, Script script);

  /// From the MENU key to the ENTER at a prompt, which is so many items down its menu.
  static Script in_diagnostics(int item, const std::string& prompt);
  static Script in_display_menu(int item, const std::string& prompt);

  static void set_function(std::uint8_t number);

  pv5controller::test::TestClock clock;
  pv5controller::test::ResourceServer server;
  const std::shared_ptr<nusa::ErrorReporter> reporter = nusa::make_error_reporter();
  sim::DriverNetwork drivers[2]{sim::DriverNetwork(3), sim::DriverNetwork(3)};
  sim::LegacyRadio radio;
  pv5controller::test::SimulatedPort line{radio};
};

}  // namespace panel

#pragma once

#include <pv5controller/log/error_reporter.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/panel/lcd.h>
#include <pv5controller/ports/serial_comm.h>
#include <test_support/recording_publisher.h>
#include <test_support/test_clock.h>
#include <test_support/test_gpio.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pv5controller::test {

/// A module protocol manager with the real serial layer, keypad and LCD, on the test clock.
/// Derive a fixture from it and add `SimulatedPort`s.
struct ManagerRig {
  ManagerRig();

  /// Fills both price tables from texts such as "3.459"; the lines beyond them are blank.
  void set_prices(const std::vector<std::string>& prices, const std::string& tenths = "9/10");

  TestClock clock;
  std::ostringstream console;
  std::shared_ptr<TestGpio> gpio = std::make_shared<TestGpio>();
  std::shared_ptr<KeybdInterface> keypad = std::make_shared<KeybdInterface>();
  std::shared_ptr<lcdDisplay> lcd = std::make_shared<lcdDisplay>(console);
  std::shared_ptr<SerialComm> serial = std::make_shared<SerialComm>();
  std::shared_ptr<nusa::ErrorReporter> errors = nusa::make_error_reporter();
  std::shared_ptr<RecordingPublisher> publisher = std::make_shared<RecordingPublisher>();
  std::shared_ptr<R3700Manager> manager = std::make_shared<R3700Manager>();
};

}  // namespace pv5controller::test

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pv5controller/log/error_reporter.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/panel/lcd.h>
#include <pv5controller/radio/pv3_radio.h>
#include <sim/echo_device.h>
#include <sim/legacy_radio.h>
#include <test_support/simulated_port.h>
#include <test_support/test_clock.h>
#include <test_support/test_gpio.h>

#include <sstream>
#include <thread>

namespace pv5controller {
namespace {

using sim::FaultKind;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

/// Presses one scripted key at each wait, and notes the screen that it was pressed on.
struct ScriptedKeypad : KeybdInterface {
  void get_kmen() override {
    screens.push_back(lcd->line(1) + "|" + lcd->line(2));
    cold_break = screens.size() > script.size();
    key = cold_break ? key_code::none : script[screens.size() - 1];
  }

  std::ostringstream console;
  std::shared_ptr<lcdDisplay> lcd = std::make_shared<lcdDisplay>(console);
  std::vector<std::uint8_t> script;
  std::vector<std::string> screens;
};

class Pv3Radio : public testing::Test {
 protected:
  Pv3Radio() {
    modem.set_entry(1, "00A1B2C3D401", first_network, 599);
    modem.set_entry(2, "00A1B2C3D402", first_network, 600);
    modem.set_entry(3, "00A1B2C3D403", second_network);
    port.set_radio(true);
    port.set_pv3(true);
    keypad->lcd->init();
    radio.init(gpio, keypad, keypad->lcd, errors);
  }

  int recognise(comm_option& candidate) {
    radio.restart_recognition();
    while (true) {
      if (const int result = radio.LookForRadio(candidate)) return result;
    }
  }

  bool mismatch_after_matching(const std::vector<std::string>& uuids) {
    port.clear_network_list();
    for (const std::string& uuid : uuids) port.add_network().set_client_uuid(uuid);
    radio.getNetworks(port, false);
    return errors->get_highest_priority_error_code() == nusa::ErrorCode::NetworkMismatch;
  }

  test::TestClock clock;
  sim::EchoDevice first_network;
  sim::EchoDevice second_network;
  sim::LegacyRadio modem;
  test::SimulatedPort link{modem};
  comm_option& port = link.port;
  std::shared_ptr<test::TestGpio> gpio = std::make_shared<test::TestGpio>();
  std::shared_ptr<ScriptedKeypad> keypad = std::make_shared<ScriptedKeypad>();
  std::shared_ptr<nusa::ErrorReporter> errors = nusa::make_error_reporter();
  PV3RadioInterface radio;
};

TEST_F(Pv3Radio, IsRecognisedAndConfigured) {
  EXPECT_EQ(recognise(port), 1);
  EXPECT_THAT(modem.texts(), ElementsAre("+R", "ATFP262M1ID111BA4DA1TD1RF3IT0BR19200CO1", "ATE"));

  modem.clear_record();
  modem.inject({.kind = FaultKind::refusal});
  EXPECT_EQ(recognise(port), 1);
  EXPECT_THAT(modem.texts(), ElementsAre("+R", StartsWith("ATFP")));
}

TEST_F(Pv3Radio, IsNotRecognisedOnABadLineEvenAfterACancelledSearch) {
  EXPECT_EQ(radio.LookForRadio(port), 0);
  for (const FaultKind kind : {FaultKind::silence, FaultKind::noise, FaultKind::unplug}) {
    modem.clear_faults();
    modem.inject({.kind = kind});
    EXPECT_EQ(recognise(port), -1);
  }
  comm_option never_opened;
  EXPECT_EQ(recognise(never_opened), -1);
}

TEST_F(Pv3Radio, PresentEntriesBecomeTheNetworksAndAreReached) {
  ASSERT_EQ(radio.getNetworks(port, true), 2);
  ASSERT_EQ(radio.ReadNumNetworks(port), 2);
  EXPECT_EQ(port.networks[0].get_client_uuid(), "00a1b2c3d401");

  const sim::Frame frame{.address = 0xB0, .tag = 3};
  EXPECT_EQ(radio.setNetwork(port, 1), 0);
  EnqueueGenTx(sim::encode(frame), port, *gpio);
  EXPECT_THAT(first_network.frames(), IsEmpty());
  EXPECT_THAT(second_network.frames(), ElementsAre(frame));
  EXPECT_EQ(port.get_current_network_index(), 1);
  EXPECT_EQ(radio.setNetwork(port, 2), PV3RadioInterface::no_such_network);
}

TEST_F(Pv3Radio, ConfiguredNetworksAreMatchedAgainstTheTable) {
  EXPECT_TRUE(mismatch_after_matching({"00a1b2c3d403"}));
  EXPECT_TRUE(mismatch_after_matching({"00a1b2c3d403", "00a1b2"}));
  EXPECT_EQ(radio.setNetwork(port, 1), PV3RadioInterface::no_such_network);

  EXPECT_FALSE(mismatch_after_matching({"00a1b2c3d403", "00A1B2C3D401"}));
  radio.setNetwork(port, 0);
  EXPECT_EQ(modem.selected(), 3);
}

TEST_F(Pv3Radio, WithoutATableThereIsOneNetwork) {
  modem.withhold_table();
  EXPECT_EQ(radio.getNetworks(port, true), 1);
  EXPECT_EQ(port.networks.size(), 1);
}

TEST_F(Pv3Radio, PortThreadsDoNotMixTheirAnswers) {
  sim::LegacyRadio other_modem;
  other_modem.set_entry(0, "FFEEDDCCBBAA", first_network);
  test::SimulatedPort other(other_modem, sign_port_b);
  const auto discover = [&](comm_option* own, int networks) {
    for (int round = 0; round < 5; ++round) EXPECT_EQ(radio.getNetworks(*own, true), networks);
  };
  const std::jthread first(discover, &port, 2);
  const std::jthread second(discover, &other.port, 1);
}

TEST_F(Pv3Radio, TheTranslationScreenStepsRoundTheNetworksUntilItIsLeft) {
  radio.getNetworks(port, true);
  port.add_network();
  keypad->script = {key_code::up, key_code::down, key_code::down, key_code::enter};
  EXPECT_EQ(radio.RadioDisplayAllTranslation(port), 0);
  EXPECT_THAT(keypad->screens,
              ElementsAre("0 MAPS TO 1     |MAC 00a1b2   ^< ", "2 MAPS TO F     |MAC EMPTY    ^< ",
                          StartsWith("0"), StartsWith("1 MAPS TO 3"), StartsWith("1")));

  port.clear_network_list();
  keypad->screens.clear();
  keypad->script = {key_code::up, key_code::escape};
  radio.RadioDisplayAllTranslation(port);
  EXPECT_THAT(keypad->screens, ElementsAre(StartsWith("  NO RADIO"), StartsWith("  NO RADIO")));
}

TEST(RadioTable, IsReadOnlyFromAWellFormedAnswer) {
  const std::string entry = "00A1B2C3D401,0100\r\n";
  EXPECT_FALSE(parse_radio_table(entry + entry));
  EXPECT_FALSE(parse_radio_table(entry.substr(1) + entry + entry));
  EXPECT_FALSE(parse_radio_table("12345678" + entry + entry + entry));

  const auto table = parse_radio_table("\r\n" + entry + entry);
  ASSERT_TRUE(table);
  EXPECT_THAT((*table)[1].address, ElementsAre(0x00, 0xA1, 0xB2, 0xC3, 0xD4, 0x01));
  EXPECT_TRUE((*table)[1].is_present());
  EXPECT_FALSE((*table)[2].is_present());
}

}  // namespace
}  // namespace pv5controller

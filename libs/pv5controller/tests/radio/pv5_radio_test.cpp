#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/ports/pins.h>
#include <pv5controller/radio/pv5_radio.h>
#include <schema/Network.pb.h>
#include <schema/Nusa.pb.h>
#include <sim/echo_device.h>
#include <sim/radio_modem.h>
#include <support/scope_guard.h>
#include <test_support/simulated_port.h>
#include <test_support/test_clock.h>
#include <test_support/test_gpio.h>

namespace pv5controller {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using sim::FaultKind;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Pair;

const std::string north = "0013A20041AA0001";
const std::string south = "0013A20041AA0002";

class Pv5Radio : public testing::Test {
 protected:
  Pv5Radio() {
    modem.add_client(north, "North", north_chain);
    modem.add_client(south, "South", south_chain);
    port.set_radio(true);
    port.set_mods_configured_uuid("server");
    gpio->on_drive(radio_power_pin, [this](bool on) { modem.set_power(on); });
    radio.init(gpio, std::make_shared<KeybdInterface>());
  }

  void configure_clients() { radio.RadioSyncClientTable(port, {north, south}); }

  static nusa::ClientRadioConfigMsg config(int channel, int network_id, const std::string& name) {
    nusa::ClientRadioConfigMsg request;
    request.set_channel(channel);
    request.set_networkid(network_id);
    request.set_name(name);
    return request;
  }

  test::TestClock clock;
  sim::EchoDevice north_chain;
  sim::EchoDevice south_chain;
  sim::RadioModem modem{"0013A20041BB0007"};
  test::SimulatedPort link{modem};
  comm_option& port = link.port;
  std::shared_ptr<test::TestGpio> gpio = std::make_shared<test::TestGpio>();
  PV5RadioInterface radio;
  std::atomic<bool> keep_going = true;
};

TEST_F(Pv5Radio, IsDetectedAndItsClientsAreFoundAndReached) {
  EXPECT_EQ(radio.detect(port), 1);
  ASSERT_EQ(radio.getNetworks(port, keep_going), 2);
  EXPECT_LT(clock.elapsed(), 33s);
  EXPECT_EQ(port.networks[1].get_client_uuid(), south);
  EXPECT_EQ(radio.radio_id_string(1), "South\r" + std::string(14, '\0'));
  EXPECT_EQ(radio.radio_id_string(2), "");

  const sim::Frame frame{.tag = 4, .payload = sim::to_bytes("+++")};
  EXPECT_EQ(radio.SetNetwork(port, 1), 0);
  EnqueueGenTx(sim::encode(frame), port, *gpio);
  EXPECT_THAT(north_chain.frames(), IsEmpty());
  EXPECT_THAT(south_chain.frames(), ElementsAre(frame));

  EXPECT_EQ(radio.set_global_broadcast(port), 1);
  EnqueueGenTx(sim::encode(frame), port, *gpio);
  EXPECT_THAT(north_chain.frames(), ElementsAre(frame));
}

TEST_F(Pv5Radio, DiscoveryIsTriedFourTimesUnlessCancelled) {
  modem.set_reachable(north, false);
  modem.set_reachable(south, false);
  EXPECT_EQ(radio.getNetworks(port, keep_going), 0);
  EXPECT_THAT(modem.texts(), Contains("ATND").Times(4));
  EXPECT_LT(clock.elapsed(), 33s);

  modem.clear_record();
  keep_going = false;
  EXPECT_EQ(radio.getNetworks(port, keep_going), 0);
  EXPECT_THAT(modem.texts(), IsEmpty());
}

TEST_F(Pv5Radio, DiscoveryDropsARadioWithoutAddressAndDistrustsAGarbledOne) {
  modem.add_client(std::string(16, '\0'), "Ghost", north_chain);
  modem.add_client("0013A20041AA0003", "West", north_chain);
  modem.inject({.kind = FaultKind::split});
  ASSERT_EQ(radio.getNetworks(port, keep_going), 3);
  EXPECT_EQ(port.networks[2].get_client_uuid(), "0013A20041AA0003");
  EXPECT_TRUE(radio.radio_id_string(2).starts_with("West"));

  modem.add_client("0013A20041AA000\xFF", "Garbled", north_chain);
  EXPECT_EQ(radio.getNetworks(port, keep_going), 0);
  EXPECT_EQ(radio.radio_id_string(0), "");
}

TEST_F(Pv5Radio, CommandModeFallsBackTo9600BaudAndReportsItsOutcome) {
  modem.store("BD", "3");
  EXPECT_EQ(radio.enter_command_mode_digi_SX(port), 0);
  EXPECT_EQ(link.line.speed(), B9600);

  modem.set_power(false);
  EXPECT_EQ(radio.enter_command_mode_digi_SX(port), -1);
  EXPECT_EQ(link.line.speed(), B19200);
  EXPECT_THAT(radio.get_status_changes(),
              ElementsAre(Pair("server", nusa::ok), Pair("server", nusa::comm_error)));
  EXPECT_THAT(radio.get_status_changes(), IsEmpty());
}

TEST_F(Pv5Radio, SelectingTheSameClientAgainCostsNothing) {
  configure_clients();
  EXPECT_EQ(radio.SetNetwork(port, 0), 0);
  EXPECT_EQ(radio.SetNetwork(port, 0), 0);
  EXPECT_THAT(modem.texts(), ElementsAre("+++", "ATDH0013A200", "ATDL41AA0001", "ATAC", "ATCN"));
}

TEST_F(Pv5Radio, AClientIsSelectedAgainWheneverTheModemMayHaveLostIt) {
  const std::function<void()> upsets[] = {
      [&] { radio.radio_hardware_reset(); },
      [&] { radio.radio_software_reset(port); },
      [&] { EXPECT_TRUE(radio.set_client_radio_config(config(1, 1, "x"), &port).success()); },
      [&] {
        modem.inject({.kind = FaultKind::lost_reply, .text = "ATDL", .count = 1});
        EXPECT_NE(radio.SetNetwork(port, 0), 0);
      },
      [&] {
        radio.SetNetwork(port, 0);
        modem.inject({.kind = FaultKind::refusal, .text = "ATDL", .count = 1});
        EXPECT_NE(radio.SetNetwork(port, 1), 0);
      },
  };
  configure_clients();
  radio.SetNetwork(port, 1);
  for (const auto& upset : upsets) {
    upset();
    EXPECT_NE(modem.destination(), south);
    EXPECT_EQ(radio.SetNetwork(port, 1), 0);
    EXPECT_EQ(modem.destination(), south);
  }
}

TEST_F(Pv5Radio, OnlyAHexadecimalAddressReachesTheModem) {
  radio.RadioSyncClientTable(port, {"0013A200", "0013A200,RE,WR  ", "\rATRE\r0041AA0001",
                                    "13A200\r\0"s
                                    "41AA0001"});
  for (const int network : {-1, 0, 1, 2, 4}) EXPECT_NE(radio.set_dest_address(port, network), 0);
  EXPECT_EQ(radio.SetNetwork(port, 4), 1);
  EXPECT_THAT(modem.texts(), IsEmpty());

  EXPECT_EQ(radio.set_dest_address(port, 3), 0);
  EXPECT_EQ(modem.destination(), north);
}

TEST_F(Pv5Radio, ItsOwnAddressIsKeptOnlyWhenItWasRead) {
  EXPECT_EQ(radio.get_server_addr(port), 0);
  for (const FaultKind kind : {FaultKind::silence, FaultKind::refusal}) {
    modem.inject({.kind = kind, .text = "ATSH", .count = 1});
    EXPECT_EQ(radio.get_server_addr(port), -1);
    EXPECT_FALSE(modem.in_command_mode());
  }
  EXPECT_EQ(radio.get_source_addr(true), "13A200\r\0"s);
  EXPECT_EQ(radio.get_source_addr(false), "41BB0007");
}

TEST_F(Pv5Radio, AFactoryFreshRadioIsConfiguredAndReadBack) {
  modem.store("BD", "3");
  EXPECT_TRUE(radio.set_client_radio_config(config(7, 0x12, "Pumps\r"), &port).success());
  EXPECT_THAT(modem.stored(), IsSupersetOf({Pair("BD", "4"), Pair("HP", "7"), Pair("ID", "12"),
                                            Pair("NI", "Pumps"), Pair("CE", "2")}));

  modem.store("NI", "Caf\xC3\xA9 \xE9");
  const nusa::ClientRadioConfigMsg read = radio.get_radio_config(&port);
  EXPECT_TRUE(read.success());
  EXPECT_EQ(read.channel(), 7);
  EXPECT_EQ(read.networkid(), 0x12);
  EXPECT_EQ(read.name(), "Caf\xC3\xA9 ?\r");
  EXPECT_FALSE(modem.in_command_mode());
}

TEST(RadioName, IsCutToWholeCharactersAndRefusedWhenEmptyOrEndingTheCommand) {
  const std::string ae = "\xC3\xA4";
  const std::string euro = "\xE2\x82\xAC";
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"Pumps\r", "Pumps"},
      {std::string(25, 'N'), std::string(20, 'N')},
      {std::string(18, 'N') + ae, std::string(18, 'N') + ae},
      {std::string(19, 'N') + ae, std::string(19, 'N')},
      {std::string(18, 'N') + euro, std::string(18, 'N')},
      {std::string(17, 'N') + euro + "\r", std::string(17, 'N') + euro},
      {euro + euro + euro + euro + euro + euro + euro, euro + euro + euro + euro + euro + euro},
      {"", std::nullopt},
      {"\r", std::nullopt},
      {"\r\r", std::nullopt},
      {"x,RE", std::nullopt},
      {"x\rATRE", std::nullopt},
      {std::string(20, 'N') + ",", std::nullopt},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(to_radio_name(name), expected) << name;
    EXPECT_EQ(radio_name_fault(name).has_value(), !expected) << name;
  }
}

TEST_F(Pv5Radio, ARefusedSettingOrQueryIsAFailure) {
  for (const char* command : {"ATHP7", "ATID0012", "ATNIx", "ATMT", "ATWR"}) {
    modem.inject({.kind = FaultKind::refusal, .text = command, .count = 1});
    EXPECT_FALSE(radio.set_client_radio_config(config(7, 0x12, "x"), &port).success()) << command;
  }
  for (const char* command : {"ATHP", "ATID", "ATNI"}) {
    modem.inject({.kind = FaultKind::refusal, .text = command, .count = 1});
    EXPECT_FALSE(radio.get_radio_config(&port).success()) << command;
  }
  EXPECT_EQ(radio.get_radio_config(nullptr).channel(), -1);
}

TEST_F(Pv5Radio, WhatTheModemCannotTakeIsNotSent) {
  radio.enter_command_mode_digi_SX(port);
  modem.clear_record();
  EXPECT_EQ(radio.set_channel(port, 10), -1);
  EXPECT_EQ(radio.set_network_ID(port, 0x8000), -1);
  EXPECT_EQ(radio.set_node_identifier(port, "a,RE"), -1);
  EXPECT_EQ(radio.set_node_identifier(port, "a\rATRE"), -1);
  EXPECT_EQ(radio.set_node_identifier(port, "Twenty characters ok,RE"), -1);
  EXPECT_EQ(radio.send_AT_command(port, AtCommand{4}), PV5RadioInterface::no_such_command);
  EXPECT_EQ(radio.set_node_identifier(port, std::string(300, 'n')), 0);
  EXPECT_THAT(modem.texts(), ElementsAre("ATNI" + std::string(20, 'n')));
}

TEST_F(Pv5Radio, IndicatorsShowTheSignalAndAreWrittenOnlyOnAChange) {
  const std::pair<std::uint8_t, const char*> cases[] = {{0, "5555"},  {90, "4555"}, {80, "4455"},
                                                        {66, "4445"}, {65, "4444"}, {91, "5555"}};
  for (const auto& [signal, levels] : cases) {
    modem.set_signal(signal);
    EXPECT_EQ(radio.radio_read_rssi(port), signal);
    radio.radio_set_RSSI_LEDs(port, signal, false);
    auto lines = modem.applied();
    EXPECT_EQ(lines["D3"] + lines["D5"] + lines["D9"] + lines["D4"], levels);
  }
  modem.clear_record();
  EXPECT_EQ(radio.radio_set_RSSI_LEDs(port, 40, true), 40);
  EXPECT_THAT(modem.texts(), IsEmpty());
}

TEST_F(Pv5Radio, ReadsTheHexSwitch) {
  const std::array<int, 3> cases[] = {{2, 1023, 0}, {0, 1023, 8}, {2, 972, 1}, {2, 971, 2},
                                      {0, 354, 15}, {2, 353, -1}, {0, 353, 7}};
  for (const auto& [digital, analog, position] : cases) {
    modem.set_inputs(digital, analog);
    EXPECT_EQ(radio.radio_read_hex_switch(port), position) << analog;
  }
  modem.set_power(false);
  EXPECT_EQ(radio.radio_read_hex_switch(port), -1);
}

TEST_F(Pv5Radio, EverySeventhErrorCyclesThePower) {
  for (int errors = 1; errors <= 14; ++errors) {
    radio.log_radio_error("trouble", port, -1, errors % 2 == 0);
    EXPECT_THAT(gpio->history(radio_power_pin), Contains(false).Times(errors / 7));
    EXPECT_TRUE(gpio->read_bit(radio_power_pin));
  }
}

TEST_F(Pv5Radio, NothingSucceedsOrHangsOnABadLine) {
  configure_clients();
  for (const FaultKind kind : {FaultKind::silence, FaultKind::noise, FaultKind::unplug}) {
    modem.clear_faults();
    modem.inject({.kind = kind});
    EXPECT_EQ(radio.detect(port), 0);
    EXPECT_NE(radio.SetNetwork(port, 0), 0);
    EXPECT_EQ(radio.get_server_addr(port), -1);
    EXPECT_FALSE(radio.get_radio_config(&port).success());
  }

  comm_option never_opened;
  PV5RadioInterface without_interfaces;
  without_interfaces.init(nullptr, nullptr);
  without_interfaces.radio_hardware_reset();
  const Span before = clock.elapsed();
  EXPECT_EQ(without_interfaces.detect(never_opened), 0);
  EXPECT_LT(clock.elapsed() - before, 2s);
}

TEST_F(Pv5Radio, AStopEndsADiscovery) {
  modem.inject({.kind = FaultKind::silence});
  request_stop();
  SCOPE_EXIT { clear_stop(); };
  EXPECT_EQ(radio.getNetworks(port, keep_going), 0);
  EXPECT_LT(clock.elapsed(), 1s);
}

}  // namespace
}  // namespace pv5controller

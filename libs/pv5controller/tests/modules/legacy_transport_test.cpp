#include <pv5controller/clock.h>

#include "fixtures.h"

namespace pv5controller::test {
namespace {

using LegacyTransport = WiredDrivers;

TEST(LegacyReceiver, ResynchronisesAndRejectsWhatCannotBeAFrame) {
  LegacyReceiver receiver;
  const auto feed = [&](const sim::Bytes& bytes) {
    for (const auto byte : bytes) receiver.feed(byte);
  };
  feed({0x55, 0xAA, 0xB0, 216});
  EXPECT_EQ(receiver.error(), legacy_code::frame_too_long);

  feed(sim::encode({0xB0, 1, {}}));
  EXPECT_FALSE(receiver.holds_response()) << "even an empty payload has a checksum";
  feed({1});
  EXPECT_EQ(receiver.error(), legacy_code::bad_checksum);

  feed({0x55});
  feed(sim::encode({0xB1, 1, sim::Bytes(215, 7)}));
  EXPECT_TRUE(receiver.holds_response());
  EXPECT_EQ(receiver.response().payload.back(), 7);
  feed(sim::encode({0xB1, 1, {5}}));
  EXPECT_EQ(receiver.response().code_for(5), 0) << "nothing is left of the longer reply";
}

TEST_F(LegacyTransport, EveryFaultIsTriedFourTimesAndEndsWithItsCode) {
  const std::pair<FaultKind, std::uint8_t> cases[] = {
      {FaultKind::stray_bytes, legacy_code::ok},
      {FaultKind::split, legacy_code::ok},
      {FaultKind::refusal, legacy_code::refused},
      {FaultKind::wrong_command, legacy_code::no_reply},
      {FaultKind::silence, legacy_code::no_reply},
      {FaultKind::bad_checksum, legacy_code::no_reply},
      {FaultKind::noise, legacy_code::no_reply},
  };
  const sim::Bytes blank{15, 0};
  for (const auto& [kind, code] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    drivers.clear_faults();
    drivers.clear_record();
    drivers.inject({.kind = kind});
    const auto start = now();
    EXPECT_EQ(manager->DoR3700CmndTx(port, blank, 0xB1), code);
    EXPECT_LT(now() - start, 9s);
    EXPECT_THAT(drivers.frames(), SizeIs(code == legacy_code::ok ? 1 : 4));
  }
  line.line.unplug();
  port.set_radio(true);
  EXPECT_EQ(manager->DoR3700CmndTx(port, blank, 0xB1), 0x90);
  EXPECT_EQ(manager->DoR3700CmndTx(port, blank, legacy_broadcast_address), 0);
}

TEST_F(LegacyTransport, AnAnswerToAnotherCommandIsWaitedPastAndAGarbledOneRetriedAtOnce) {
  const std::pair<FaultKind, std::size_t> cases[] = {
      {FaultKind::crossed_reply, 1}, {FaultKind::bad_checksum, 2}, {FaultKind::long_payload, 2}};
  for (const auto& [kind, frames] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    drivers.clear_record();
    drivers.inject({.kind = kind, .count = 1});
    const auto start = now();
    EXPECT_EQ(manager->DoR3700CmndTx(port, sim::Bytes{15, 0}, 0xB1), legacy_code::ok);
    EXPECT_LT(now() - start, 1s) << "less than one reply's time-out";
    EXPECT_THAT(drivers.frames(), SizeIs(frames));
  }
}

TEST_F(LegacyTransport, TheSequenceNumberMovesOnAfterEachExchangeButNotWithinOne) {
  drivers.inject({.kind = FaultKind::lost_reply, .count = 1});
  manager->legacy_rx_guard = 0;
  EXPECT_TRUE(manager->SendCmndTestPattern(port, 0xB0, 1));
  EXPECT_TRUE(manager->SendCmndTestPattern(port, 0xB0, 2));
  EXPECT_TRUE(manager->IdentifyThinDriverAddress(port, 0xB0));
  EXPECT_TRUE(manager->SendCmndAddrTestPattern(port, 3, 0xB0, false, true));

  std::vector<int> tags;
  for (const auto& frame : drivers.frames()) tags.push_back(frame.tag);
  EXPECT_THAT(tags, ElementsAre(0x00, 0x00, 0x10, 0x03, 0x10));
  EXPECT_THAT(drivers.frames().back().payload, ElementsAre(17, 3, 2, 0, 0, 0, 0, 0));
  EXPECT_EQ(manager->legacy_rx_guard, 30);
}

TEST_F(LegacyTransport, AQueryTellsKestonDisplaysFromDrivers) {
  drivers.change_driver(2, [](sim::Driver& driver) { driver.keston = true; });
  EXPECT_FALSE(manager->IdentifyThinDriverAddress(port, 0xB1));
  EXPECT_EQ(manager->LookForKestonDisplay(port, 0xB0), 1);
  EXPECT_EQ(manager->LookForKestonDisplay(port, 0xB1), 0);
  manager->SendCmndTestPattern(port, 0xB1, 0);
  EXPECT_EQ(drivers.frames().back().tag, 0xF0);
}

TEST_F(LegacyTransport, AShortStatusHoldsNothingOfAnotherDriver) {
  drivers.change_driver(3, [](sim::Driver& driver) {
    driver.status[41] = 0xD8;
    driver.status[128] = 7;
  });
  nusa::Module module;
  ASSERT_TRUE(manager->DoCmndGetStatus(port, 0xB2, &module));
  EXPECT_EQ(module.extstatus().ShortDebugString(),
            "hwId: \"PV3 Driver\" fwRev: 519 linearAddr: 3 dimmingConfig { currentDimming: 63 } "
            "tempKelvin: 233 statusRetrieved: true");

  drivers.inject({.kind = FaultKind::short_payload, .count = 1, .length = 10});
  EXPECT_FALSE(manager->DoCmndGetStatus(port, 0xB0));
  EXPECT_EQ(manager->driver_status().display_type, 7);

  drivers.inject({.kind = FaultKind::short_payload, .count = 1, .length = 42});
  EXPECT_TRUE(manager->DoCmndGetStatus(port, 0xB0));
  EXPECT_EQ(manager->driver_status().kelvin(), 298);
  EXPECT_EQ(manager->driver_status().display_type, 0);
  EXPECT_FALSE(manager->DoCmndGetStatus(port, legacy_broadcast_address));
}

TEST_F(LegacyTransport, SettingsAreTranslatedForTheDrivers) {
  manager->pv5_send_dimming(port, make_dimming("M", 50, 0, 200));
  manager->pv5_send_mixed_tpat(port, 20, 0);
  nusa::Format format;
  format.set_tenths("none");
  data3_s price;
  manager->pv5_send_font_style(port, format, {}, {}, price);

  const auto driver = drivers.driver(3);
  EXPECT_EQ(
      std::tuple(driver.dimming_mode, driver.dimming_level, driver.lower_bound, driver.upper_bound),
      std::tuple(0, 31, 15, 1023));
  EXPECT_EQ(driver.test_pattern, 8);
  EXPECT_EQ(driver.type_bits, 6);
}

}  // namespace
}  // namespace pv5controller::test

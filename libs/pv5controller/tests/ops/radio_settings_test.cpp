#include "fixture.h"

namespace pv5controller::test {
namespace {

struct RadioSettings : InstalledSign {
  void request_config(int channel, const std::string& name) {
    nusa::ClientRadioConfigMsg config;
    config.set_channel(channel);
    config.set_networkid(0x123);
    config.set_name(name);
    engine->configure_digi_radio_transmit_ops(config);
  }

  auto results(const char* topic) const {
    return publisher->events<nusa::ClientRadioConfigMsg>(topic);
  }
};

TEST_F(RadioSettings, RadioOnTheFirstPortIsConfiguredAndReadBack) {
  std::swap(engine->ports[0], engine->ports[1]);
  engine->ports[0].set_current_dest_addr(north_uuid);
  request_config(3, "First");
  during_operation([] { return true; },
                   [&] { request_config(5, "A name that is far too long\r"); });
  modem.inject({.kind = FaultKind::delayed, .text = "+++", .count = 1});
  EXPECT_EQ(run_all(), 2);
  ASSERT_EQ(results(topic::set_radio_config).size(), 2U);
  EXPECT_TRUE(results(topic::set_radio_config).back().success());
  EXPECT_EQ(engine->ports[0].get_current_dest_addr(), unknown_destination);

  engine->get_configure_digi_radio_transmit_ops();
  run_one();
  const auto config = results(topic::get_radio_config).at(0);
  EXPECT_EQ(config.channel(), 5);
  EXPECT_EQ(config.name(), "A name that is far t\r");
}

TEST_F(RadioSettings, NameThatWouldRunCommandsOrReadTheNameIsNeverSent) {
  std::swap(engine->ports[0], engine->ports[1]);
  request_config(3, "x,RE");
  engine->configure_set_radio_name_transmit_ops("", "x\rATRE", sign_port_b);
  engine->configure_set_radio_name_transmit_ops(south_uuid, "Twenty characters ok,RE", sign_port_b);
  engine->configure_set_radio_name_transmit_ops("", "", sign_port_b);
  engine->configure_set_radio_name_transmit_ops(south_uuid, "\r", sign_port_b);
  EXPECT_EQ(run_all(), 5);
  request_config(3, "\r");
  EXPECT_EQ(run_all(), 1);
  EXPECT_THAT(results(topic::set_radio_config),
              Each(testing::Property(&nusa::ClientRadioConfigMsg::success, false)));
  EXPECT_THAT(modem.texts(), IsEmpty());
  EXPECT_EQ(modem.client_name(south_uuid), "South");
  EXPECT_EQ(modem.stored().at("NI"), "Server");
  EXPECT_EQ(logged("A radio name cannot be empty"), 3);
  EXPECT_EQ(logged("failed too many times"), 0);
}

TEST_F(RadioSettings, LongNameIsCutAfterItsLastWholeCharacter) {
  const std::string name = std::string(19, 'N') + "\xC3\xA4";
  engine->configure_set_radio_name_transmit_ops("", name, sign_port_b);
  engine->configure_set_radio_name_transmit_ops(south_uuid, name, sign_port_b);
  EXPECT_EQ(run_all(), 2);
  EXPECT_EQ(modem.stored().at("NI"), std::string(19, 'N'));
  EXPECT_EQ(modem.client_name(south_uuid), std::string(19, 'N'));
}

TEST_F(RadioSettings, RadiosAreRenamedAndHopelessRequestsDropped) {
  engine->configure_set_radio_name_transmit_ops("", "Office", sign_port_b);
  engine->configure_set_radio_name_transmit_ops("", "x", "nowhere");
  engine->configure_set_radio_name_transmit_ops("", "x", sign_port_a);
  engine->configure_set_radio_name_transmit_ops("unknown", "x", sign_port_b);
  engine->configure_set_radio_name_transmit_ops(south_uuid, "Highway\r", sign_port_b);
  EXPECT_EQ(run_all(), 5);
  EXPECT_EQ(modem.stored().at("NI"), "Office");
  EXPECT_EQ(modem.client_name(south_uuid), "Highway");
  EXPECT_EQ(logged("Successfully renamed"), 2);
}

TEST_F(RadioSettings, NameThatIsNotStoredIsTriedFourTimes) {
  modem.inject({.kind = FaultKind::refusal, .text = "ATWR"});
  engine->configure_set_radio_name_transmit_ops("", "Office", sign_port_b);
  EXPECT_EQ(run_all(), 4);
  EXPECT_FALSE(modem.in_command_mode());
  EXPECT_EQ(logged("Successfully renamed"), 0);
  EXPECT_EQ(logged("Name change to Office failed too many times"), 1);
}

}  // namespace
}  // namespace pv5controller::test

#include "fixtures.h"

namespace pv5controller::test {
namespace {

class Networks : public ManagerTest {
 protected:
  std::vector<std::string> tags(int port) const {
    std::vector<std::string> tags;
    for (const auto& network : ports[port].networks) {
      tags.push_back(network.get_client_server_relationship());
    }
    return tags;
  }

  std::vector<comm_option> ports{{-1, "485A"}, {-1, "485B"}, {-1, "1.2:00"}, {-1, "1.3:00"}};
};

TEST_F(Networks, PortsTakeTheirNetworksFromTheTreeOnlyOnce) {
  const auto displays = make_displays({2, 3});
  store_tree({make_server("485A", {displays, {}}), make_server("485B", {{}, {}, {}}, true),
              make_server("1.2:00", {displays}), make_direct("1.3:00", displays)});
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(manager->InitR3700Com(ports, true));
    EXPECT_THAT(tags(0), ElementsAre("A1", "A2"));
    EXPECT_THAT(tags(1), ElementsAre("1", "2", "3"));
    EXPECT_THAT(tags(2), ElementsAre("B1"));
    EXPECT_THAT(tags(3), ElementsAre("-"));
    EXPECT_EQ(manager->pv3_network_count, 3);
  }
  EXPECT_EQ(ports[1].networks[2].get_atn_number(), "ATN02\r");
  EXPECT_EQ(ports[3].networks[0].get_mod_count(), 5);
  EXPECT_THAT(ports[3].networks[0].display_uuids, ElementsAre("d1", "d2"));

  const auto tree = resources.get<nusa::ModsConfigured>(resource_path::mods_configured).value();
  EXPECT_EQ(get_display_uuid(ports[0], tree, 2, client_address(0)), "d2");
  EXPECT_EQ(get_display_uuid(ports[0], tree, 2, client_address(1)), "");
  EXPECT_EQ(get_display_uuid(ports[3], tree, 0, ""), "");
}

TEST_F(Networks, AnUnreadableTreeChangesNothing) {
  ports[0].add_network();
  EXPECT_FALSE(manager->InitR3700Com(ports, false));
  EXPECT_THAT(ports[0].networks, SizeIs(1));
}

TEST_F(Networks, StoredSettingsComeBackUnlessTheSignConfigurationIsInvalid) {
  const std::pair<SolviConfig_s, bool> cases[] = {
      {{40, 2, 10, 0x56, 1, 200}, true}, {{64, 2, 10, 0x56, 1}, false},
      {{40, 3, 10, 0x56, 1}, false},     {{40, 2, 64, 0x56, 1}, false},
      {{40, 2, 10, 0x55, 1}, false},     {{40, 2, 10, 0x56, 2}, false}};
  store_tree({});
  for (const auto& [config, valid] : cases) {
    LegacySettings settings{config, {}};
    settings.tables.line_map.set(3, 7, 0x1F);
    manager->InitR3700(ports, gpio, keypad, lcd, serial, settings);
    if (!valid) settings.sign_config = default_sign_config;
    EXPECT_EQ(manager->get_eeprom_variables(), settings);
  }
}

}  // namespace
}  // namespace pv5controller::test

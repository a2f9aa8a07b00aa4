#include "fixtures.h"

namespace pv5controller::test {
namespace {

using command::addressing_status;

class Detection : public WiredChain {
 protected:
  std::vector<int> addressing_codes() const {
    std::vector<int> codes;
    for (const auto& event : publisher->events<nusa::AddressingStatus>(topic::addressing_status)) {
      codes.push_back(event.status_code());
    }
    return codes;
  }

  std::vector<int> display_sizes() const {
    std::vector<int> sizes;
    for (const auto& node : found_displays()) sizes.push_back(node.display().children_size());
    return sizes;
  }

  const nusa::Module& found_module(int display, int node) const {
    return found_displays()[display - 1].display().children(node - 1).module();
  }

  bool address() {
    std::uint16_t module_count = 0;
    std::uint8_t display_count = 0;
    return manager->pv5_addressing_sequence(port, module_count, display_count, 0, errors,
                                            publisher);
  }
};

TEST_F(Detection, BuildsTheTreeFromTheModules) {
  chain.change_module(3, [](sim::Module& module) {
    module.record.frame_count = 2;
    module.windows[0] = {.kind = 1, .content = 30};
    module.windows[1] = {.kind = 0, .content = 4};
  });
  chain.change_module(4, [](sim::Module& module) { module.record.position_flags = 0x101; });
  errors->set_error(nusa::ErrorCode::DisplayNoComm);

  EXPECT_EQ(detect(port), 1);
  ASSERT_THAT(display_sizes(), ElementsAre(2, 2, 1));
  const auto& display = found_displays()[1].display();
  EXPECT_EQ(display.name(), "Display 2");
  EXPECT_FALSE(display.error());
  EXPECT_EQ(display.subtype(), nusa::message);
  EXPECT_EQ(display.frameselect(0).ShortDebugString(), "message: 30 price: -1");
  EXPECT_EQ(display.frameselect(1).ShortDebugString(), "message: -1 frame: 1 price: 4");
  EXPECT_EQ(found_module(2, 2).ShortDebugString(),
            "hwId: \"33\" linearAddr: 4 nodeAddr: 2 assyAddr: 2 assyId: 1 fw_rev: 592 font_rev: 7 "
            "backup_comms: true");
  EXPECT_THAT(addressing_codes(), ElementsAre(0, 3, 41, 41, 41, 41, 41));
  EXPECT_THAT(errors->get_errors_prioritized_order(), IsEmpty());
  EXPECT_FALSE(chain.passthrough().open);
  EXPECT_TRUE(keypad->coldkeys_enabled());
  EXPECT_FALSE(resources.get<nusa::Frames>(resource_path::frames));
}

TEST_F(Detection, SavesTheFirstDisplaysSettingsButNoUnknownFormat) {
  chain.change_module(1, [](sim::Module& module) {
    module.record.dimming_mode = 0;
    module.record.dimming_min = 10;
    module.record.dimming_max = 2000;
    module.windows[0] = {.font_style = 4, .flags = 0x1003, .hold_seconds = 7};
  });
  detect(port, 0, true);
  EXPECT_THAT(display_sizes(), ElementsAre(2, 2, 1));
  EXPECT_EQ(resources.get<nusa::Dimming>(resource_path::dimming).value().ShortDebugString(),
            "mode: \"M\" level: 50 max: 100");
  EXPECT_EQ(resources.get<nusa::Frames>(resource_path::frames).value().frames(0).hold_seconds(), 7);
  EXPECT_EQ(resources.get<nusa::Font>(resource_path::font).value().style(), nusa::Font::Bold);
  EXPECT_FALSE(resources.get<nusa::Format>(resource_path::format));

  chain.change_module(1, [](sim::Module& module) { module.windows[0].flags = 0x1018; });
  detect(port, 0, true);
  EXPECT_EQ(resources.get<nusa::Format>(resource_path::format).value().tenths(), "adjustable");
}

TEST_F(Detection, ListsTheModulesThatCannotBeRead) {
  chain.inject({.kind = FaultKind::silence, .command = command::get_config, .address = 1});
  chain.inject(
      {.kind = FaultKind::short_payload, .command = command::get_config, .address = 3, .count = 2});
  chain.change_module(5, [](sim::Module& module) { module.hardware_id = 0x77; });

  EXPECT_EQ(detect(port), 1);
  ASSERT_THAT(display_sizes(), ElementsAre(2, 2, 1));
  EXPECT_EQ(
      found_module(1, 1).ShortDebugString(),
      "hwId: \"0xFFFF\" status: assy_conf_err linearAddr: 1 nodeAddr: 1 assyAddr: 1 assyId: 1");
  EXPECT_EQ(found_module(3, 1).hwid(), "0");
  EXPECT_TRUE(found_displays()[0].display().error());
  EXPECT_FALSE(found_displays()[1].display().error());
  EXPECT_THAT(publisher->reports(topic::config_status),
              ElementsAre("Max retries exceeded (Address 1)", "Max retries exceeded (Address 5)"));
  EXPECT_EQ(errors->get_highest_priority_error_code(), nusa::ErrorCode::DisplayCommError);
}

TEST_F(Detection, AModuleOfNoKnownDisplayGoesToTheNearest) {
  chain.change_module(4, [](sim::Module& module) { module.record.assembly_address = 0; });
  chain.change_module(2, [](sim::Module& module) { module.record.assembly_address = 300; });
  detect(port);
  EXPECT_THAT(display_sizes(), ElementsAre(2, 1, 2));

  found.mutable_modsavailable(0)->mutable_direct()->clear_children();
  port.networks[0].set_parent_count(0);
  manager->pv5_detect_mods(port, found, 0, 0, false, false, keep_going, errors, nullptr);
  EXPECT_THAT(display_sizes(), ElementsAre(5));
}

TEST_F(Detection, SilenceFindsNothing) {
  chain.set_silent(1);
  EXPECT_EQ(detect(port), 0);
  EXPECT_THAT(found_displays(), IsEmpty());
  EXPECT_EQ(tansy::trim(lcd->line(1)), "NO DISPLAYS");
  EXPECT_EQ(errors->get_highest_priority_error_code(), nusa::ErrorCode::DisplayNoComm);
}

TEST_F(Detection, ACancelEndsTheWalkAndTheDetectState) {
  errors->set_state(nusa::Detect);
  keep_going = false;
  detect(port);
  EXPECT_THAT(display_sizes(), ElementsAre(0, 0, 0));
  EXPECT_FALSE(errors->get_state(nusa::Detect));
  EXPECT_EQ(addressing_codes().back(), -1);
}

TEST_F(Detection, AddressingThatDoesNotStartMarksTheNetwork) {
  chain.set_addressing(0, 4);
  EXPECT_EQ(detect(port), 1);
  EXPECT_TRUE(found.modsavailable(0).direct().error());
  EXPECT_THAT(found_displays(), IsEmpty());
  EXPECT_THAT(addressing_codes(), ElementsAre(0, -1));
}

TEST_F(Detection, AddressingGivesUpOnSenselessRepliesAndAfterTenMinutes) {
  chain.inject(
      {.kind = FaultKind::short_payload, .command = addressing_status, .skip = 1, .length = 7});
  EXPECT_FALSE(address());
  EXPECT_THAT(chain.frames(addressing_status), SizeIs(11));

  chain.clear_faults();
  chain.set_addressing(2, 9);
  EXPECT_FALSE(address());
  EXPECT_LT(clock.elapsed(), 1min);

  chain.set_addressing(1'000'000);
  EXPECT_FALSE(address());
  EXPECT_LT(clock.elapsed(), 12min);
}

using DriverDetection = WiredDrivers;

TEST_F(DriverDetection, FillsTheTablesAndTheTreeInReportOrder) {
  for (const int address : {4, 5, 6, 7, 8, 64}) drivers.add_driver(address);
  drivers.change_driver(1, [](sim::Driver& driver) { driver.type_bits = 6; });
  EXPECT_EQ(detect(port), 1);

  ASSERT_THAT(found_displays(), SizeIs(9));
  EXPECT_EQ(found_displays()[8].display().children(0).module().ShortDebugString(),
            "linearAddr: 64 nodeAddr: 1 assyAddr: 2");
  const auto tables = manager->legacy_tables();
  EXPECT_EQ(tables.line_map.get(0, 0), 0xFF);
  EXPECT_EQ(tables.line_map.get(0, 1), 0x01);
  EXPECT_EQ(tables.pv3_address_table.get(0, 63), 64);
  EXPECT_EQ(tables.window_record.network, no_window_network) << "empty positions are no window";
  EXPECT_EQ(drivers.driver(64).type_bits, 2);
  EXPECT_TRUE(manager->has_drivers(0));
  EXPECT_FALSE(manager->has_drivers(1));
}

TEST_F(DriverDetection, FiveNeighboursThatIdentifyAlikeFormAWindow) {
  for (int address = 10; address <= 15; ++address) {
    drivers.add_driver(address);
    drivers.change_driver(address, [](sim::Driver& driver) { driver.identity.fill(0xAB); });
  }
  detect(port);
  EXPECT_EQ(manager->legacy_tables().window_record,
            (window_display_s{0, {0xB9, 0xBA, 0xBB, 0xBC, 0xBD}}));
  EXPECT_EQ(drivers.driver(1).table.at(3 * 11), 2) << "the slot of driver 12";

  drivers.inject({.kind = FaultKind::silence, .address = 12});
  EXPECT_EQ(manager->pv3_window_detection(port, 0), 0);
}

TEST_F(DriverDetection, ABadReportLeavesTheTreeAlone) {
  const std::pair<FaultKind, const char*> cases[] = {{FaultKind::silence, "COM ERR"},
                                                     {FaultKind::short_payload, "TOO FEW CHARS"}};
  for (const auto& [kind, message] : cases) {
    drivers.clear_faults();
    drivers.inject({.kind = kind});
    EXPECT_EQ(detect(port), 0);
    EXPECT_EQ(tansy::trim(lcd->line(1)), message);
    EXPECT_THAT(found_displays(), IsEmpty());
    EXPECT_TRUE(keypad->coldkeys_enabled());
  }
}

TEST_F(DriverDetection, AtStartUpTheAnswerAfterTheDriversHaveStartedCounts) {
  std::atomic<bool> answered = false;
  drivers.inject({.kind = FaultKind::silence, .count = 1});
  manager->startup_identify(port, &answered);
  EXPECT_TRUE(answered);
  EXPECT_GE(clock.elapsed(), 13s);

  drivers.inject({.kind = FaultKind::silence, .skip = 1});
  manager->startup_identify(port, &answered);
  EXPECT_FALSE(answered);
}

TEST_F(DriverDetection, WithoutANodeOnlyTheTablesAreFilled) {
  *found.add_modsavailable() = make_server(sign_port_a, {});
  EXPECT_EQ(detect(port), 1);
  EXPECT_THAT(found_displays(), IsEmpty());
  EXPECT_TRUE(manager->has_drivers(0));
}

}  // namespace
}  // namespace pv5controller::test

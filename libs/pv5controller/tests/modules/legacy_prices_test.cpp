#include <pv5controller/clock.h>
#include <pv5controller/radio/pv3_radio.h>
#include <sim/legacy_radio.h>

#include <thread>

#include "fixtures.h"

namespace pv5controller::test {
namespace {

/// One display for each driver, with the lines of its frames.
NodeList driver_displays(const std::vector<std::vector<int>>& lines) {
  auto displays = make_displays(std::vector(lines.size(), 1));
  for (int index = 0; index < displays.size(); ++index) {
    select_lines(*displays[index].mutable_display(), lines[index]);
  }
  return displays;
}

class DriverPrices : public WiredDrivers {
 protected:
  DriverPrices() {
    detect(port);
    show_lines({{0}, {1}, {2}});
    set_prices({"3.459", "3.659", "4.199"});
  }

  void show_lines(const std::vector<std::vector<int>>& lines) {
    add_networks(port, make_direct(sign_port_a, driver_displays(lines), true));
  }

  int update(comm_option& on_port) {
    int result = 0;
    for (int position = 0; position < drivers_per_network; ++position) {
      result |= manager->pv3_nat_table_msg(true, on_port, position, 0, pos, offsets);
    }
    return result;
  }
};

TEST_F(DriverPrices, EachDriverShowsItsLinesAlsoAfterARestart) {
  store_tree({make_direct(sign_port_a, driver_displays({{2}, {0, 1}, {1, 2, 0}}), true)});
  const auto settings = manager->get_eeprom_variables();
  std::vector ports{port};
  ports[0].clear_network_list();
  manager = std::make_shared<R3700Manager>();
  manager->InitR3700(ports, gpio, keypad, lcd, serial, settings);
  set_prices({"3.459", "3.659", "4.199"});

  EXPECT_EQ(update(ports[0]), 0);
  EXPECT_THAT(drivers.all_shown(0), ElementsAre("4.199", "3.459", "3.659"));
  EXPECT_THAT(drivers.all_shown(2), ElementsAre("4.199", "3.659", "3.459"));
  EXPECT_THAT(drivers.driver(1).stored_file, SizeIs(189));
  EXPECT_TRUE(drivers.driver(1).length_as_announced);
  EXPECT_EQ(tansy::trim(lcd->line(1)), "SEQUENCE SENT");
}

TEST_F(DriverPrices, ADetectionTakesEachDriversLinesFromTheStoredTree) {
  drivers.add_driver(4);
  store_tree({make_direct(sign_port_a, driver_displays({{2}, {0}, {1}, {1}}), true)});
  detect(port);
  EXPECT_EQ(update(port), 0);
  EXPECT_THAT(drivers.all_shown(), ElementsAre("4.199", "3.459", "3.659", "3.659"));
}

TEST_F(DriverPrices, EveryLayoutKeepsItsDigits) {
  const struct {
    std::vector<std::string> prices;
    const char* tenths;
    std::vector<std::string> shown;
  } cases[] = {
      {{"3.459", "12.34", "9.999"}, "9/10", {"3.459", "12.34", "9.999"}},
      {{"12.34", "3.459", "0.999"}, "9/10", {"12.34", "3.459", "0.999"}},
      {{"3.459", "?.??0", "4.199"}, "9/10", {"3.459", "", "4.199"}},
      {{"?.??0", "3.659", "4.199"}, "9/10", {"", "3.659", "4.199"}},
      {{"3.457", "12.34", "?.??0"}, "adjustable", {"3.457", "12.34", ""}},
      {{"3.45", "1.234", "9.999"}, "none", {"3.45", "1.234", "9.999"}},
  };
  for (const auto& [prices, tenths, shown] : cases) {
    set_prices(prices, tenths);
    update(port);
    EXPECT_EQ(drivers.all_shown(), shown) << tenths;
  }
}

TEST_F(DriverPrices, ABlankBasePriceDarkensItsLineInEveryFormat) {
  for (const char* tenths : {"9/10", "adjustable"}) {
    set_prices({"3.459", "?.??0", "4.199"}, tenths);
    manager->display_price_records[1] = manager->price_records[0];
    update(port);
    EXPECT_THAT(drivers.all_shown(), ElementsAre("3.459", "", "4.199")) << tenths;
  }
}

TEST_F(DriverPrices, OffsetsApplyToTheLinesThatThePosFeeds) {
  pos.posType = pos_type::generic;
  pos.lineEnabled = {0, 1};
  offsets[0].offset = 10;
  offsets[1] = {.offset = 10, .offset_negative = offset_subtracted};
  update(port);
  EXPECT_THAT(drivers.all_shown(), ElementsAre("3.459", "3.559", "4.199"));
  EXPECT_EQ(drivers.driver(1).shown(0, 1), "3.559");
}

TEST_F(DriverPrices, ImpossibleLinesAndRecordsGoOutBlank) {
  show_lines({{-1}, {15}, {2}});
  manager->price_records[2].layout = manager->display_price_records[2].layout = 0x88;
  EXPECT_EQ(update(port), 0);
  EXPECT_THAT(drivers.all_shown(), Each(""));
}

TEST_F(DriverPrices, AFailedStepIsReportedAndTheRestStillSent) {
  drivers.inject({.kind = FaultKind::refusal, .command = 5, .address = 2});
  drivers.change_driver(3, [](sim::Driver& driver) { driver.result_code = 0x80; });
  port.set_radio(true);
  EXPECT_EQ(manager->DisplayR3700Msg(port, false, 0xB1, pos, offsets), 1);
  EXPECT_EQ(manager->DisplayR3700Msg(port, false, 0xB2, pos, offsets), 1);
  EXPECT_THAT(drivers.all_shown(), ElementsAre("", "3.659", ""));
}

TEST_F(DriverPrices, FramesAreSentWithThePrices) {
  const struct {
    std::vector<int> hold_times;
    int mask, hold;
    std::string text;
  } cases[] = {{{3, 3}, 3, 0x30, "030"}, {{1, 1, 1, 1}, 7, 0x20, "020"}, {{12, 3}, 1, 0x99, "199"}};
  for (const auto& [hold_times, mask, hold, text] : cases) {
    EXPECT_EQ(manager->pv5_send_frame_config(port, make_frames(hold_times), pos, offsets), 0);
    const auto driver = drivers.driver(3);
    EXPECT_EQ(driver.frame_mask, mask);
    EXPECT_EQ(manager->legacy_tables().frame_hold, hold);
    EXPECT_EQ(std::string(&driver.running_file.at(13), &driver.running_file.at(16)), text);
  }
  EXPECT_EQ(tansy::trim(lcd->line(2)), "SEND- N1 S1 L3");
}

TEST_F(DriverPrices, MappingNeedsADriverThatAnswers) {
  auto display = driver_displays({{2}})[0].display();
  const auto map_driver = [&](int linear_address) {
    display.mutable_children(0)->mutable_module()->set_linearaddr(linear_address);
    return manager->pv5_send_frames(port, 1, nusa::price, 1, display);
  };
  drivers.clear_record();
  EXPECT_TRUE(map_driver(0) && map_driver(65));
  EXPECT_THAT(drivers.frames(), IsEmpty());
  EXPECT_EQ(map_driver(1), 0);
  update(port);
  EXPECT_EQ(drivers.driver(1).shown(), "4.199");
  drivers.remove_driver(1);
  EXPECT_EQ(map_driver(1), 1);
}

TEST_F(DriverPrices, ParallelPortsKeepTheirOwnLines) {
  sim::DriverNetwork others(3);
  SimulatedPort other_line(others, sign_port_b);
  add_networks(other_line.port, make_direct(sign_port_b, driver_displays({{2}, {2}, {0}}), true));
  comm_option modules_port(-1, "1.2:00");
  add_networks(modules_port, make_direct("1.2:00", driver_displays({{1}, {1}, {1}})));

  std::jthread other_thread([&] { EXPECT_EQ(update(other_line.port), 0); });
  EXPECT_EQ(update(port), 0);
  other_thread.join();
  EXPECT_THAT(drivers.all_shown(), ElementsAre("3.459", "3.659", "4.199"));
  EXPECT_THAT(others.all_shown(), ElementsAre("4.199", "4.199", "3.459"));
}

TEST_F(DriverPrices, RtdRecordsStopAtTheLastLine) {
  auto settings = manager->get_eeprom_variables();
  settings.tables.rtd_addresses = {0xB1, 0};
  std::vector<comm_option> no_ports;
  manager->InitR3700(no_ports, gpio, keypad, lcd, serial, settings);

  EXPECT_EQ(manager->DisplayR3700RTD(port, pos, offsets, true), 0);
  const auto records = drivers.driver(2).rtd_records;
  ASSERT_THAT(records, SizeIs(15));
  EXPECT_EQ(records[1][13], 19);
  EXPECT_EQ(std::string(&records[1][26], &records[1][31]), "$3.65");
  EXPECT_EQ(std::string(&records[3][26], &records[3][31]), "     ");
  EXPECT_EQ(tansy::trim(lcd->line(1)), "RTD SENT");

  pos.posType = pos_type::generic;
  EXPECT_EQ(manager->DisplayR3700RTD(port, pos, offsets, false), 0);
  EXPECT_THAT(drivers.driver(2).rtd_records, SizeIs(15 + 15 + 10 + 5));
}

TEST_F(DriverPrices, RtdRecordsKeepTheDigitsOfEveryLayout) {
  set_prices({"3.457", "12.34"}, "adjustable");
  for (const int frame : {0, 1}) {
    drivers.change_driver(1, [](sim::Driver& driver) { driver.rtd_records.clear(); });
    ASSERT_TRUE(manager->SendCmndRTDPrices(port, pos, offsets, 0xB0, frame));
    std::vector<std::string> texts;
    for (const auto& record : drivers.driver(1).rtd_records) {
      texts.emplace_back(record.begin() + 26, record.end());
    }
    texts.resize(3);
    EXPECT_THAT(texts, ElementsAre("$3.457", "12.34 ", "      ")) << frame;
  }
}

TEST_F(DriverPrices, XpbrPricesStayOffTheLine) {
  drivers.clear_record();
  EXPECT_TRUE(manager->SendCmndXPBRPrices(port, pos, offsets, 0xB0, 1));
  EXPECT_TRUE(manager->SendCmndXPBRPrices_PV5_POSPort(port));
  EXPECT_THAT(drivers.record(), IsEmpty());
}

/// Two detected networks behind an earlier radio. The first driver of each shows another line.
class RadioDrivers : public ManagerTest {
 protected:
  RadioDrivers() {
    modem.set_entry(0, "00A1B2C3D401", near);
    modem.set_entry(1, "00A1B2C3D402", far);
    radio->init(gpio, keypad, lcd, errors);
    add_networks(port, *found.add_modsavailable() = make_server(sign_port_a, {{}, {}}, true));
    for (const int network : {0, 1}) {
      EXPECT_EQ(radio->setNetwork(port, network), 0);
      EXPECT_EQ(detect(port, network), 1);
    }
    const auto server =
        make_server(sign_port_a, {driver_displays({{0}, {1}}), driver_displays({{2}})}, true);
    store_tree({server});
    add_networks(port, server);
    set_prices({"3.459", "3.659", "4.199"});
  }

  int send_frames(int network) {
    radio->setNetwork(port, network);
    return manager->pv5_send_frame_config(port, make_frames({3}), pos, offsets);
  }

  sim::DriverNetwork near{2};
  sim::DriverNetwork far{1};
  sim::LegacyRadio modem;
  SimulatedPort line{modem};
  comm_option& port = line.port;
  std::shared_ptr<PV3RadioInterface> radio = std::make_shared<PV3RadioInterface>();
};

TEST_F(RadioDrivers, EachNetworkShowsItsOwnLinesFromTheStoredTree) {
  store_tree(
      {make_server(sign_port_a, {driver_displays({{1}, {2}}), driver_displays({{0}})}, true)});
  EXPECT_EQ(send_frames(0) | send_frames(1), 0);
  EXPECT_THAT(near.all_shown(), ElementsAre("3.659", "4.199"));
  EXPECT_THAT(far.all_shown(), ElementsAre("3.459"));

  manager->fill_network_pv3_conversion_table(2, port);
  EXPECT_TRUE(manager->SendCmndBlankSign(port, radio, legacy_broadcast_address));
  EXPECT_TRUE(near.driver(2).blanked && far.driver(1).blanked);
}

TEST_F(RadioDrivers, AnUnreadableTreeGivesNoNetworkTheLinesOfAnother) {
  resources.erase(resource_path::mods_configured);
  EXPECT_EQ(send_frames(0) | send_frames(1), 0);
  EXPECT_THAT(near.all_shown(), ElementsAre("3.459", "3.659"));
  EXPECT_THAT(far.all_shown(), ElementsAre("4.199"));
}

TEST_F(RadioDrivers, NoPriceMessageSucceedsOverABadLine) {
  for (const FaultKind kind : failures) {
    far.clear_faults();
    far.inject({.kind = kind});
    const auto start = now();
    EXPECT_EQ(send_frames(1), 1) << static_cast<int>(kind);
    EXPECT_LT(now() - start, 30s);
  }
}

}  // namespace
}  // namespace pv5controller::test

#include <sim/driver_network.h>
#include <sim/storage_seam.h>

#include "fixture.h"

namespace station::test {
namespace {

using namespace std::chrono_literals;
using sim::storage_seam::clear_faults;
using sim::storage_seam::set_fault;
using sim::storage_seam::Step;

struct Prices : Program {
  void SetUp() override {
    start();
    install_sign();
  }

  bool comes_to_report_prices_updated(bool updated) const {
    return eventually(
        [&] { return get<nusa::BaseMsg>("/network_price_update_status").status() == updated; });
  }

  /// A price and a format change that `fail` keeps from being stored are answered with 500 and
  /// leave the sign, GET and, once `let_through` lets writes through, the next change on the stored
  /// values.
  void expect_unstored_changes_to_change_nothing(
      const std::function<void(const std::string&)>& fail,
      const std::function<void()>& let_through) {
    put_price(1, "3.109");
    ASSERT_TRUE(comes_to_show({"3.10", "8.88", "8.88"}));

    fail("pv5_products");
    fail("format");
    auto table = get<nusa::PV5Products>("/pv5_products");
    table.mutable_products(0)->set_price("4.209");
    table.mutable_products(0)->set_display_price("4.209");
    EXPECT_EQ(client->put_from("/pv5_products", table, nullptr, patience())->status(), 500);
    EXPECT_EQ(put_json("/format", R"({"tenths":"none"})"), 500);
    let_due_prices_go_out();
    EXPECT_EQ(sign.all_shown(), (std::vector<std::string>{"3.10", "8.88", "8.88"}));
    EXPECT_EQ(stored_price(1), "3.109");
    EXPECT_EQ(get<nusa::Format>("/format").tenths(), "9/10");

    // Under "none" the sign would read 12.39.
    let_through();
    put_price(2, "1.239");
    EXPECT_TRUE(comes_to_show({"3.10", "1.23", "8.88"}));
  }
};

TEST_F(Prices, FromThePosReachTheSignAndOutlastARestart) {
  connect_pos();
  send_pos_price(2, "3.459");
  EXPECT_TRUE(comes_to_show({"8.88", "3.45", "8.88"}));
  EXPECT_TRUE(eventually([&] { return stored_price(2) == "3.459"; }));

  ASSERT_EQ(stop(), 0);
  for (const auto& module : sign.modules()) {
    sign.change_module(module.linear_address, [](sim::Module& lost) { lost.shown_prices = {}; });
  }
  start();
  EXPECT_TRUE(comes_to_show({"8.88", "3.45", "8.88"}));
  EXPECT_EQ(stored_price(2), "3.459");

  wait_until_ready();
  send_pos_price(1, "2.999");
  EXPECT_TRUE(comes_to_show({"2.99", "3.45", "8.88"}));
}

TEST_F(Prices, FromThePosOutlastAStopRightAfterTheirAcknowledgement) {
  connect_pos();
  std::ignore = pos.take_heard();
  send_pos_price(2, "3.459");
  // The POS takes the acknowledgement as done, and never sends that price again.
  ASSERT_TRUE(eventually([&] { return tansy::contains(pos.take_heard(), "\x06"); }));
  ASSERT_EQ(stop(), 0);

  start();
  EXPECT_EQ(stored_price(2), "3.459");
  EXPECT_TRUE(comes_to_show({"8.88", "3.45", "8.88"}));
}

TEST_F(Prices, FromThePosAreShownWithTheirOffset) {
  connect_pos();
  auto table = get<nusa::PV5Products>("/pv5_products");
  table.mutable_products(2)->set_offset("0.53");
  put("/pv5_products", table);
  send_pos_price(3, "4.009");
  EXPECT_TRUE(comes_to_show({"8.88", "8.88", "4.53"}));
  EXPECT_EQ(stored_price(3), "4.009");
}

TEST_F(Prices, FromTheRouteReachTheSignAndOutlastARestart) {
  put_price(1, "3.109");
  EXPECT_TRUE(comes_to_show({"3.10", "8.88", "8.88"}));

  restart();
  wait_until_ready();
  EXPECT_EQ(stored_price(1), "3.109");
  put_price(2, "1.239");
  EXPECT_TRUE(comes_to_show({"3.10", "1.23", "8.88"}));
}

TEST_F(Prices, AChangeThatCannotBeStoredReachesNeitherTheSignNorTheNextChange) {
  expect_unstored_changes_to_change_nothing(block_writes_of, [&] {
    for (const char* name : {"pv5_products~", "format~"}) {
      std::filesystem::remove_all(state_file(name));
    }
  });
}

TEST_F(Prices, AChangeWhoseRenameFailsEndsOnTheStoredPricesEverywhere) {
  expect_unstored_changes_to_change_nothing(
      [](const std::string& name) { set_fault(Step::rename, name); }, clear_faults);
}

TEST_F(Prices, AChangeWhoseFolderCannotBeSyncedIsTakenAndTheFailureLogged) {
  set_fault(Step::directory_sync, "pv5_products");
  put_price(1, "3.109");
  EXPECT_TRUE(comes_to_show({"3.10", "8.88", "8.88"}));
  EXPECT_TRUE(comes_to_print("Error writing: /var/lib/nusa/pv5/pv5_products; Input/output error"));

  clear_faults();
  restart();
  EXPECT_EQ(stored_price(1), "3.109");
}

TEST_F(Prices, TablesWithPricesThatTheSignCannotShowAreRefused) {
  put_price(1, "3.109");
  ASSERT_TRUE(comes_to_show({"3.10", "8.88", "8.88"}));
  const auto stored = get<nusa::PV5Products>("/pv5_products");

  auto without_display_price = stored;
  without_display_price.mutable_products(1)->clear_display_price();
  auto with_comma = stored;
  with_comma.mutable_products(2)->set_price("1,50");
  with_comma.mutable_products(2)->set_display_price("1,50");
  const std::pair<nusa::PV5Products, const char*> cases[] = {
      {without_display_price, "line 2: displayPrice is missing"},
      {with_comma, "line 3: price '1,50' is not a price"}};
  for (const auto& [table, reason] : cases) {
    const auto reply = client->put_from("/pv5_products", table, nullptr, patience());
    EXPECT_EQ(reply->status(), 400);
    EXPECT_THAT(reply->status_message(), HasSubstr(reason));
  }
  let_due_prices_go_out();
  EXPECT_EQ(sign.all_shown(), (std::vector<std::string>{"3.10", "8.88", "8.88"}));
  EXPECT_EQ(get<nusa::PV5Products>("/pv5_products").DebugString(), stored.DebugString());
}

TEST_F(Prices, OnlyTextsThatTheSignShowsAsWrittenAreTakenInEachFormat) {
  const auto put_line_2 = [&](const std::string& price, const std::string& display_price) {
    auto table = get<nusa::PV5Products>("/pv5_products");
    table.mutable_products(1)->set_price(price);
    table.mutable_products(1)->set_display_price(display_price);
    return client->put_from("/pv5_products", table, nullptr, patience())->status();
  };
  const std::string long_text(300, '1');
  const struct {
    const char* format;
    std::vector<std::string> refused, taken;
  } formats[] = {
      // The first line, 8.889, puts the point after one digit.
      {"none", {"00.5", "12.345", "12.34", long_text}, {"3.459", "0.99", ".99", "3", "3."}},
      {"9/10",
       {"003.459", "0003.459", "12345", "123.4", "3.4599", "100.04", "109.99", long_text},
       {"3.459", "0.99", ".99", "3", "3.", "12.34"}}};
  for (const auto& [format, refused, taken] : formats) {
    ASSERT_EQ(put_json("/format", tansy::cat(R"({"tenths":")", format, R"("})")), 204);
    for (const std::string& text : refused) {
      EXPECT_EQ(put_line_2(text, text), 400) << text << " under " << format;
    }
    for (const std::string& text : taken) {
      EXPECT_EQ(put_line_2(text, text), 204) << text << " under " << format;
    }
  }
  EXPECT_EQ(put_line_2("12.345", "12.345"), 204);
  EXPECT_TRUE(comes_to_show({"8.88", "12.34", "8.88"}));

  EXPECT_EQ(put_line_2("", "1.000"), 204);
  EXPECT_EQ(put_line_2("1.000", ""), 400);
  EXPECT_EQ(get<nusa::PV5Products>("/pv5_products").products(1).display_price(), "1.000");
}

TEST_F(Prices, UnderAFreePointOnlyNumbersInThePlaceOfTheFirstLineAreTaken) {
  // The first line, then every other line.
  const auto put_lines = [&](const std::string& first, const std::string& others) {
    auto table = get<nusa::PV5Products>("/pv5_products");
    for (int line = 0; line < table.products_size(); ++line) {
      table.mutable_products(line)->set_price(line == 0 ? first : others);
      table.mutable_products(line)->set_display_price(line == 0 ? first : others);
    }
    return client->put_from("/pv5_products", table, nullptr, patience());
  };
  for (const char* format : {"none", "adjustable"}) {
    ASSERT_EQ(put_json("/format", tansy::cat(R"({"tenths":")", format, R"("})")), 204);
    ASSERT_EQ(put_lines("12.34", "09.95")->status(), 204) << format;
    EXPECT_TRUE(comes_to_show({"12.34", "09.95", "09.95"})) << format;
    EXPECT_EQ(put_lines("175.0", "099.9")->status(), 204) << format;
    EXPECT_TRUE(comes_to_show({"175.0", "099.9", "099.9"})) << format;

    const auto refused = put_lines("3.459", "12.36");
    EXPECT_EQ(refused->status(), 400) << format;
    EXPECT_THAT(refused->status_message(), HasSubstr("line 2: price '12.36' is not a price that "
                                                     "the sign can show: line 1 puts the point "
                                                     "after 1 digit"));
    EXPECT_EQ(put_lines("175.1", "17.50")->status(), 400) << format;
  }
  ASSERT_EQ(put_json("/format", R"({"tenths":"9/10"})"), 204);
  EXPECT_EQ(put_lines("3.456", "12.41")->status(), 204);
  EXPECT_TRUE(comes_to_show({"3.45", "12.41", "12.41"}));
}

TEST_F(Program, PosPriceIsStoredWhenAnOffsetTakesALineOutOfThePlaceOfThePoint) {
  // With its offset line 3 goes from 10.00 to 09.95, which a sign whose point comes after the first
  // digit shows as 0.995.
  std::string lines;
  for (int line = 1; line <= 12; ++line) {
    const char* price = line == 3 ? "10.00" : "2.000";
    lines +=
        tansy::cat(line == 1 ? "" : ",", R"({"id":")", line <= 8 ? std::to_string(line) : "none",
                   R"(","price":")", price, R"(","displayPrice":")", price,
                   R"(","offset":"0.05","negOffset":true,"enabled":true})");
  }
  std::filesystem::create_directories(tansy::paths::state_dir);
  tansy::powersafe_write(state_file("pv5_products"),
                         tansy::cat(R"({"schemaVersion":1,"products":[)", lines, "]}"));
  start();
  install_sign();
  ASSERT_EQ(put_json("/format", R"({"tenths":"none"})"), 204);
  nusa::POS mode;
  mode.set_price_mode(static_cast<int>(sim::PosProtocol::gsite));
  put("/pos", mode);

  send_pos_price(1, "3.459");
  EXPECT_TRUE(comes_to_show({"3.409", "1.950", "0.995"}));
  const auto table = get<nusa::PV5Products>("/pv5_products");
  EXPECT_EQ(table.products(0).price(), "3.459");
  EXPECT_EQ(table.products(2).display_price(), "09.95");
  EXPECT_TRUE(
      eventually([&] { return get<nusa::BaseMsg>("/network_price_update_status").status(); }));
  EXPECT_THAT(output(), HasSubstr("line 3: displayPrice '09.95' shows on the sign as '0.995'"));
  EXPECT_THAT(output(), Not(HasSubstr("Unable to store the new prices")));
  EXPECT_THAT(output(), Not(HasSubstr("is not a price that the sign can show")));
}

TEST_F(Program, AStoredPriceThatTheSignCannotShowHoldsUpNoOtherLine) {
  std::filesystem::create_directories(tansy::paths::state_dir);
  tansy::powersafe_write(state_file("pv5_products"), R"({"schemaVersion":1,"products":[
      {"id":"1","price":"8.889","displayPrice":"8.889","enabled":true},
      {"id":"2","price":"8.889","displayPrice":"8.889","enabled":true},
      {"id":"3","price":"1,50","displayPrice":"1,50","offset":"0.10","enabled":true}]})");
  start();
  install_sign();
  connect_pos();
  // The POS price is stored with the whole table, the odd line in it.
  send_pos_price(1, "3.459");
  EXPECT_TRUE(eventually([&] { return stored_price(1) == "3.459"; }));
  EXPECT_TRUE(comes_to_show({"3.45", "8.88", "8.88"}));
  EXPECT_EQ(stored_price(3), "1,50");
  // Its digits are a stand-in, which with the offset would read 8.989.
  EXPECT_EQ(get<nusa::PV5Products>("/pv5_products").products(2).display_price(), "1,50");
  EXPECT_THAT(files_moved_aside(), testing::IsEmpty());
}

TEST_F(Program, GenericMappingThatCannotBeStoredAtOnceIsStoredLater) {
  start();
  wait_until_ready();
  nusa::POS mode;
  mode.set_price_mode(static_cast<int>(sim::PosProtocol::generic));
  put("/pos", mode);
  pos.set_protocol(sim::PosProtocol::generic);
  std::string heard;
  // The sign polls once it speaks the protocol.
  ASSERT_TRUE(eventually([&] { return tansy::contains(heard += pos.take_heard(), "!R"); }));

  block_writes_of("pv5_products");
  pos.send(pos_line, pos.frame("!M,3,1234"));
  heard.clear();
  ASSERT_TRUE(eventually([&] { return tansy::contains(heard += pos.take_heard(), "!M\x06"); }));
  EXPECT_EQ(get<nusa::PV5Products>("/pv5_products").products(2).id(), "0003");

  std::filesystem::remove_all(state_file("pv5_products~"));
  EXPECT_TRUE(eventually(
      [&] { return get<nusa::PV5Products>("/pv5_products").products(2).id() == "1234"; }));
  restart();
  EXPECT_EQ(get<nusa::PV5Products>("/pv5_products").products(2).id(), "1234");
}

TEST_F(Prices, FromTheKeypadReachTheSignAndTheTable) {
  // While an operation runs the keys are dropped, so press again as an operator would.
  ASSERT_TRUE(eventually([&] {
    controller->type("qqe");
    return eventually([] { return tansy::contains(output(), "LINE 1 PRICE1"); }, 5s);
  }));
  controller->type("279u");
  EXPECT_TRUE(comes_to_show({"2.79", "8.88", "8.88"}));
  EXPECT_TRUE(eventually([&] { return stored_price(1) == "2.799"; }));
}

TEST_F(Prices, SilentSignIsReportedAndCatchesUpWhenItAnswers) {
  put_price(1, "3.009");
  ASSERT_TRUE(comes_to_show({"3.00", "8.88", "8.88"}));

  sign.set_silent(1);
  put_price(1, "3.459");
  EXPECT_TRUE(comes_to_publish("No Response"));
  EXPECT_EQ(sign.shown(1), "3.00");
  EXPECT_TRUE(comes_to_report_prices_updated(false));

  sign.set_silent(1, false);
  EXPECT_TRUE(comes_to_show({"3.45", "8.88", "8.88"}));
  EXPECT_TRUE(comes_to_report_prices_updated(true));
}

/// Two earlier-generation drivers on the first RS-485 port in place of the displays.
struct EarlierDrivers : Program {
  EarlierDrivers() { sign_line.attach(drivers); }
  // The line goes on serving its device until the station goes, which is after the drivers.
  ~EarlierDrivers() override { sign_line.attach(sign); }

  /// What an installer's tree says: driver n shows price line n.
  static nusa::ModsConfigured configured_tree() {
    nusa::ModsConfigured tree;
    auto& direct = *tree.add_modsconfigured()->mutable_direct();
    direct.set_uuid("485A");
    direct.set_port("485A");
    direct.set_pv3(true);
    for (int driver = 1; driver <= 2; ++driver) {
      auto& display = *direct.add_children()->mutable_display();
      display.set_uuid(tansy::cat("485A-", driver));
      display.add_frameselect()->set_price(driver - 1);
      auto& module = *display.add_children()->mutable_module();
      module.set_linearaddr(driver);
      module.set_assyaddr(1);
      module.set_nodeaddr(driver);
    }
    return tree;
  }

  sim::DriverNetwork drivers{2};
};

TEST_F(EarlierDrivers, DetectedUnderAStoredTreeShowTheLinesThatItMaps) {
  start();
  wait_until_ready();
  // As on a sign whose tree was stored before its drivers were ever detected.
  put("/mods_configured", configured_tree());
  restart();
  wait_until_ready();

  std::ignore = get<nusa::BaseMsg>("/detect_displays");
  wait_until_ready();
  put_price(1, "3.459");
  put_price(2, "4.199");
  EXPECT_TRUE(comes_to_show(drivers, {"3.459", "4.199"}));
}

}  // namespace
}  // namespace station::test

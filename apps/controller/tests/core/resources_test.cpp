#include <pv5controller/price/price.h>

#include "fixture.h"
#include "panel/eeprom.h"
#include "panel/pos_type.h"

namespace {

using namespace nusa;
using namespace pv5controller;
using fileops::data_file;
using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

using Resources = Served;

constexpr std::uint32_t price_operations = UpdatePrices | SendFontStyle;
constexpr char one_price[] =
    R"({"schemaVersion":1,"products":[{"id":"1","price":"3.459","displayPrice":"3.459"}]})";

std::string first_price() { return pv5controller::Price(panel::manager->price_records[0]).text(); }

std::vector<std::string> backups_of(const std::string& name) {
  std::vector<std::string> contents;
  for (const auto& entry : fs::directory_iterator(tansy::paths::state_dir)) {
    if (tansy::wildcard_match(entry.path().filename().string(), name + "_*-*-*_*:*:*.bck")) {
      contents.push_back(tansy::slurp_file(entry.path()));
    }
  }
  return contents;
}

TEST_F(Resources, AFreshMachineGetsItsDefaults) {
  start();
  for (const std::string name :
       {"pos", "wifi", "dimming", "format", "pv3_products", "pv5_products", "frames", "font",
        "mods_configured", "mods_available", "pending_mod_configuration", "get_status",
        "app_settings", "xpbr_configuration"}) {
    EXPECT_EQ(client->get("/" + name, nullptr, patience)->body().txt(),
              tansy::slurp_file(data_file(name)));
  }
  for (const std::string name :
       {"cash_credit_messages", "cabinet_assembly_configurations", "hw_id_groups"}) {
    EXPECT_EQ(client->get("/" + name, nullptr, patience)->body().txt(),
              tansy::slurp_file(fileops::configuration_file(name)));
  }
  const auto table = get<PV5Products>("/pv5_products");
  ASSERT_EQ(table.products_size(), 12);
  EXPECT_EQ(table.products(11).id(), "0012");
  EXPECT_EQ(table.products(11).display_price(), "8.889");
  EXPECT_EQ(take_operations(), 0u);
  EXPECT_GE(del("/app_settings"), 400);
}

TEST_F(Resources, AcceptedChangesRequestTheirOperationsAndRefusedOnesNothing) {
  const struct {
    const char* path;
    const char* json;
    int status;
    std::uint32_t operations = 0;
  } cases[] = {
      {"/dimming", R"({"mode":"M","level":101})", 204, SendDimming},
      {"/dimming", R"({"mode":"a"})", 400},
      {"/dimming", R"({"mode":"A","level":-1})", 500},
      {"/dimming", R"({"mode":"A","min":5,"max":4})", 500},
      {"/font", R"({"style":"Bold"})", 204, SendFontStyle},
      {"/frames", "{}", 204, SendFrameConfig},
      {"/format", R"({"tenths":"small 7"})", 204, price_operations},
      {"/format", R"({"tenths":"7"})", 500},
      {"/pv5_products", R"({"products":[{"id":"none"},{"id":"0000"}]})", 204, price_operations},
      {"/pv5_products", "{}", 400},
      {"/pv5_products", R"({"products":[{"id":""}]})", 400},
      {"/pv5_products", R"({"products":[{"id":"65536"}]})", 400},
      {"/pv5_products", R"({"products":[{"id":"-1"}]})", 400},
      {"/pos", R"({"priceMode":8})", 400},
      {"/pos", R"({"priceMode":-1})", 400},
  };
  start();
  for (const auto& change : cases) {
    EXPECT_EQ(put(change.path, change.json), change.status) << change.json;
    EXPECT_EQ(take_operations(), change.operations) << change.json;
  }
}

TEST_F(Resources, ProductTableTakesOnlyPricesThatTheSignCanShow) {
  const auto table = [](const std::string& second_line) {
    return tansy::cat(R"({"schemaVersion":1,"products":[{"id":"1","price":"3.459",)",
                      R"("displayPrice":"3.459","enabled":true},{"id":"2",)", second_line, "}]}");
  };
  const std::pair<const char*, const char*> cases[] = {
      {R"("price":"12.34","displayPrice":".99","enabled":true)", nullptr},
      {R"("price":"","displayPrice":"?.??0","enabled":true)", nullptr},
      {R"("price":"7","displayPrice":"?.???","enabled":true)", nullptr},
      {R"("price":"8.889")", nullptr},
      {R"("price":"1,50","displayPrice":"1.509")", "line 2: price '1,50' is not a price"},
      {R"("displayPrice":"-1.2")", "line 2: displayPrice '-1.2' is not a price"},
      {R"("displayPrice":"3..45")", "'3..45' is not"},
      {R"("displayPrice":" 3.45")", "' 3.45' is not"},
      {R"("displayPrice":".")", "'.' is not"},
      {R"("displayPrice":"?.?1?")", "'?.?1?' is not"},
      {R"("price":"3.459","enabled":true)", "line 2: displayPrice is missing on an enabled line"},
      // Under "9/10" the sign would show 0.34, 12.34, 3.459 and 10.00.
      {R"("displayPrice":"003.459")", "'003.459' is not"},
      {R"("displayPrice":"12345")", "'12345' is not"},
      {R"("price":"3.4599")", "line 2: price '3.4599' is not"},
      {R"("price":"100.04")", "'100.04' is not"},
  };
  start();
  for (const auto& [line, reason] : cases) {
    const std::string before = tansy::slurp_file(data_file("pv5_products"));
    const auto reply = client->put("/pv5_products?format=json", table(line), nullptr, patience);
    if (!reason) {
      EXPECT_EQ(reply->status(), 204) << line << " " << reply->status_message();
      continue;
    }
    EXPECT_EQ(reply->status(), 400) << line;
    EXPECT_THAT(reply->status_message(), HasSubstr(reason));
    EXPECT_EQ(tansy::slurp_file(data_file("pv5_products")), before) << line;
  }
}

TEST_F(Resources, PricesAreCheckedInTheStoredFormat) {
  const auto table = [](const std::string& price) {
    return tansy::cat(R"({"products":[{"id":"1","price":")", price, R"(","displayPrice":")", price,
                      R"(","enabled":true}]})");
  };
  start();
  EXPECT_EQ(put("/pv5_products", table("12.345")), 204);
  ASSERT_EQ(put("/format", R"({"tenths":"none"})"), 204);
  // The sign would show 12.34.
  EXPECT_EQ(put("/pv5_products", table("12.346")), 400);
  EXPECT_EQ(put("/pv5_products", table("3.459")), 204);
}

TEST_F(Resources, UnderAFreePointEveryNumberComesInThePlaceOfTheFirstLine) {
  // The first line and then every other one.
  const auto table = [](const std::string& first, const std::string& others) {
    std::string lines;
    for (int line = 1; line <= 3; ++line) {
      const std::string& price = line == 1 ? first : others;
      lines += tansy::cat(line == 1 ? "" : ",", R"({"id":")", line, R"(","price":")", price,
                          R"(","displayPrice":")", price, R"(","enabled":true})");
    }
    return tansy::cat(R"({"schemaVersion":1,"products":[)", lines, "]}");
  };
  const struct {
    const char* first;
    const char* others;
    const char* refusal;
  } changes[] = {
      {"12.34", "09.95", nullptr},
      {"3.459", "12.36",
       "line 2: price '12.36' is not a price that the sign can show: line 1 puts "
       "the point after 1 digit"},
      // A table that moves the point brings the other lines to it, since they would show anew.
      {"3.459", "09.95", "line 2: price '09.95'"},
      {"175.0", "099.9", nullptr},
      {"175.1", "17.50", "after 3 digits"},
      {"175.1", "099.9", nullptr},
  };
  start();
  for (const char* format : {"none", "adjustable"}) {
    ASSERT_EQ(put("/format", tansy::cat(R"({"tenths":")", format, R"("})")), 204);
    for (const auto& change : changes) {
      const std::string when = tansy::cat(change.first, ", ", change.others, " under ", format);
      const auto reply = client->put("/pv5_products?format=json",
                                     table(change.first, change.others), nullptr, patience);
      if (!change.refusal) {
        EXPECT_EQ(reply->status(), 204) << when << ": " << reply->status_message();
        continue;
      }
      EXPECT_EQ(reply->status(), 400) << when;
      EXPECT_THAT(reply->status_message(), HasSubstr(change.refusal)) << when;
    }
  }
  ASSERT_EQ(put("/format", R"({"tenths":"9/10"})"), 204);
  EXPECT_EQ(put("/pv5_products", table("3.456", "12.41")), 204);
}

TEST_F(Resources, AStoredTextThatTheSignCannotShowStaysInItsField) {
  const auto table = [](const std::string& first_display_price, const std::string& second_line) {
    return tansy::cat(R"({"schemaVersion":1,"products":[{"id":"1","price":"1,50","displayPrice":")",
                      first_display_price, R"(","enabled":true},{"id":"2",)", second_line, "}]}");
  };
  store_file(data_file("pv5_products"), table("n/a", R"("enabled":true)"));
  start();
  EXPECT_THAT(backups_of("pv5_products"), testing::IsEmpty());
  // As the controller rewrites the table: each line keeps its texts.
  EXPECT_EQ(put("/pv5_products", table("n/a", R"("price":"","enabled":true)")), 204);
  EXPECT_EQ(put("/pv5_products", table("1,50", R"("enabled":true)")), 400);
  // An empty price lets no display price go empty.
  EXPECT_EQ(put("/pv5_products", table("n/a", R"("displayPrice":"1.000","enabled":true)")), 204);
  EXPECT_EQ(put("/pv5_products", table("n/a", R"("price":"1.000","enabled":true)")), 400);
}

TEST_F(Resources, DamagedFilesAreMovedAsideAndSoundOnesKept) {
  const std::pair<const char*, const char*> damaged[] = {
      {"dimming", R"({"mode":"A","min":5,"max":4})"},
      {"format", ""},
      {"pv5_products", "{\"products\":["}};
  for (const auto& [name, content] : damaged) store_file(data_file(name), content);
  store_file(fileops::configuration_file("hw_id_groups"), "{");
  store_file(data_file("font"), parsed<Font>(R"({"style":"Bold"})").SerializeAsString());
  store_file(data_file("mods_configured"), R"({"modsConfigured":[{"direct":{"new":1}}]})");
  start();

  for (const auto& [name, content] : damaged) {
    EXPECT_THAT(backups_of(name), testing::ElementsAre(content)) << name;
  }
  EXPECT_EQ(log.count("renaming /etc/nusa/config/pv5/hw_id_groups to /etc/nusa/config/pv5/"), 1);
  EXPECT_EQ(get<Dimming>("/dimming").max(), 100);
  EXPECT_EQ(get<Format>("/format").tenths(), "9/10");
  EXPECT_THAT(tansy::slurp_file(data_file("font")), HasSubstr("\"Bold\""));
  EXPECT_EQ(get<ModsConfigured>("/mods_configured").modsconfigured_size(), 1);
}

TEST_F(Resources, AnOldProductTableGetsItsEnabledFlagsFromThePosType) {
  const std::string products = R"("products":[{"id":"0000"},{"id":"none"},{"id":"7"}])";
  const std::tuple<int, int, std::string> cases[] = {
      {pos_type::gsite, 0, "001"}, {pos_type::sapphire, 0, "111"}, {pos_type::manual, 1, "000"}};
  for (const auto& [mode, version, expected] : cases) {
    store_file(data_file("pos"), tansy::cat("{\"priceMode\":", mode, "}"));
    store_file(data_file("pv5_products"),
               tansy::cat("{", products, ",\"schemaVersion\":", version, "}"));
    start();
    const auto table = parsed<PV5Products>(tansy::slurp_file(data_file("pv5_products")));
    std::string flags;
    for (const Product& product : table.products()) flags += product.enabled() ? '1' : '0';
    EXPECT_EQ(flags, expected);
    EXPECT_EQ(table.schema_version(), 1u);
    EXPECT_EQ(take_operations(), version == 0 ? price_operations : 0);
    stop();
  }
}

TEST_F(Resources, DeletesNeitherHoldPricesBackNorSendTheDefaultOnes) {
  start();
  EXPECT_EQ(del("/format"), 204);
  EXPECT_EQ(take_operations(), 0u);
  EXPECT_EQ(put("/pv5_products", one_price), 204);
  EXPECT_EQ(take_operations(), price_operations);
  EXPECT_EQ(first_price(), "3.459");

  EXPECT_EQ(del("/pv5_products"), 204);
  EXPECT_EQ(put("/format", R"({"tenths":"unknown"})"), 500);
  EXPECT_LT(put("/format", R"({"tenths":"none"})"), 300);
  EXPECT_EQ(take_operations(), 0u);
  EXPECT_EQ(first_price(), "3.459");
}

TEST_F(Resources, ProductsAndFormatCanChangeAtTheSameTime) {
  start();
  constexpr int rounds = 20;
  const std::jthread formats([this] {
    const auto other = pylon::make_client(client->url(), 0, pylon::make_message_factory());
    const auto format = parsed<Format>(R"({"tenths":"small 9"})");
    for (int i = 0; i < rounds; ++i) {
      EXPECT_TRUE(other->put_from("/format", format, nullptr, patience)->good());
    }
  });
  for (int i = 0; i < rounds; ++i) EXPECT_EQ(put("/pv5_products", one_price), 204);
}

TEST_F(Resources, APosTypeIsAppliedAndSurvivesAnImmediateStop) {
  start();
  panel::start_pos_link(get<PV5Products>("/pv5_products"));
  EXPECT_EQ(put("/pos", R"({"priceMode":2})"), 204);
  EXPECT_EQ(log.count("Allied: 2 (Success)"), 1);
  EXPECT_EQ(panel::pos_link.config.posType, pos_type::allied);
  stop();
  panel::eeprom = {};
  panel::load_eeprom_image();
  EXPECT_EQ(panel::eeprom.pos_config.posType, pos_type::allied);
}

TEST_F(Resources, APosTypeWaitsForTheLinkAndTheStoredOneKeepsItsLineSetUp) {
  start();
  EXPECT_EQ(put("/pos", R"({"priceMode":1})"), 204);
  EXPECT_EQ(panel::pos_link.config.posType, pos_type::manual);
  panel::eeprom.pos_config.lineEnabled[0] = 1;
  panel::eeprom.pos_config.grade[0] = '4';
  stop();

  start();
  EXPECT_EQ(put("/pos", R"({"priceMode":1})"), 204);
  panel::start_pos_link(get<PV5Products>("/pv5_products"));
  EXPECT_EQ(panel::pos_link.config.posType, pos_type::gsite);
  EXPECT_EQ(panel::pos_link.config.grade[0], '4');
  EXPECT_EQ(log.count("Gilbarco: 1 (Success)"), 2);
}

TEST_F(Resources, EarlierOffsetsAreSetTogetherOrNotAtAll) {
  start();
  std::string sixteen = R"({"offset":"0.53","negOffset":true})";
  for (int i = 1; i < 15; ++i) sixteen += R"(,{"offset":"-1"})";
  EXPECT_EQ(put("/pv3_products", R"({"products":[)" + sixteen + R"(,{"offset":"x"}]})"), 204);
  const OffsetTable expected = {{{.offset = 53, .offset_negative = offset_subtracted}}};
  EXPECT_EQ(panel::pos_link.offsets, expected);

  EXPECT_EQ(put("/pv3_products", R"({"products":[{"offset":"1"},{"offset":"nan"}]})"), 500);
  EXPECT_EQ(panel::pos_link.offsets, expected);
}

TEST_F(Resources, ThePassPhraseIsServedButNeverLogged) {
  tansy::set_log_level(tansy::TraceLevel::extreme);
  start();
  EXPECT_EQ(put("/wifi", R"({"ssid":"Station","pass":"hunter22"})"), 204);
  EXPECT_EQ(put("/wifi", R"({"pass":"hunter22",)"), 400);
  EXPECT_EQ(get<Wifi>("/wifi").pass(), "hunter22");
  stop();
  EXPECT_EQ(log.count(R"(WiFi changed: ssid: "Station" pass: "********")"), 1);
  EXPECT_EQ(log.count("hunter22"), 0);
  EXPECT_NE(std::system("grep -rq hunter22 /var/log/nusa"), 0);
  EXPECT_EQ(fs::status(data_file("wifi")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(StatusMaskedFileStore, KeepsReadingsOutOfTheFileAndRepeatsAFailedWrite) {
  const auto tree = [](const char* hardware, int kelvin) {
    return tansy::cat(R"({"modsConfigured":[{"module":{"extStatus":{"hwId":")", hardware,
                      R"(","tempKelvin":)", kelvin, "}}}]}");
  };
  StatusMaskedFileStore store("/tmp/tree", tansy::make_provider("tree"));
  store.write(tree("old", 291));
  EXPECT_THAT(tansy::slurp_file("/tmp/tree"), Not(HasSubstr("291")));

  fs::create_directories("/tmp/tree~/in the way");
  store.write(tree("old", 292));
  EXPECT_ANY_THROW(store.write(tree("new", 293)));
  EXPECT_EQ(store.read(), tree("old", 292));

  fs::remove_all("/tmp/tree~");
  store.write(tree("new", 293));
  EXPECT_THAT(tansy::slurp_file("/tmp/tree"), HasSubstr("new"));
}

}  // namespace

#include <pv5controller/tree/sign_tree.h>

#include "fixture.h"

namespace {

using namespace nusa;
using namespace pv5controller;
using testing::HasSubstr;

constexpr char sign[] = R"({"modsConfigured":[
  {"server":{"uuid":"server","children":[
    {"client":{"uuid":"client","children":[
      {"display":{"uuid":"radio display","children":[{"module":{"uuid":"module"}}]}}]}},
    {"display":{"uuid":"stray display","children":[{"module":{"uuid":"stray module"}}]}}]}},
  {"direct":{"uuid":"direct","children":[{"display":{"uuid":"wired display"}}]}},
  {"client":{"uuid":"lone client","children":[{"display":{"uuid":"lone display"}}]}}]})";

class Routes : public Served {
 protected:
  void SetUp() override {
    store_file(fileops::data_file("mods_configured"), sign);
    start();
  }

  std::string node(const std::string& uuid) {
    const auto tree = get<ModsConfigured>("/mods_configured");
    const auto places = walk_tree(tree.modsconfigured(), Reach::every_node);
    return find_place(places, uuid).value().node->ShortDebugString();
  }

  std::vector<std::string> blanked() {
    const auto tree = get<ModsConfigured>("/mods_configured");
    std::vector<std::string> uuids;
    for (const auto& place : displays_in(tree.modsconfigured(), Reach::every_node)) {
      if (place.display->displayblanked()) uuids.push_back(place.display->uuid());
    }
    return uuids;
  }
};

TEST_F(Routes, CommandsRequestTheirOperations) {
  const struct {
    const char* path;
    const char* json;
    std::uint32_t operations;
    int status = 204;
  } cases[] = {
      {"/run_test", R"({"command":"loopback","value":2})", RunTest},
      {"/detect_displays", R"({"command":"continue"})", 0},
      {"/bootload_displays", R"({"command":"upload"})", BootloadModules},
      {"/bootload_displays", R"({"command":"other"})", 0},
      {"/upload_font_file", R"({"command":"upload","description":"/tmp/f"})", LoadFonts},
      {"/run_display_tpat", R"({"testPattern":258})", DisplayTestPattern},
      {"/calibrate_mod", R"({"calLevel":0})", DimmingCalibration},
      {"/mod_status", R"({"command":"cancel"})", GetModStatus},
      {"/mod_status", R"({"command":"CANCEL-MOD-STATUS"})", 0},
      {"/configure_network", R"({"command":"configure","readdress":true})", ConfigureModules},
      {"/display_config", R"({"unknown":1})", SendProductId, 200},
      {"/stop_retries", R"({"unknown":1})", 0, 400},
      {"/stop_retries", "{}", 0},
      {"/rename_radio", R"({"newName":"East\r"})", SetRadioName},
      {"/rename_radio", R"({"newName":"East\rATRE"})", 0, 400},
      {"/rename_radio", R"({"newName":"Twenty characters ok,RE"})", 0, 400},
      {"/rename_radio", R"({"newName":""})", 0, 400},
      {"/rename_radio", R"({"newName":"\r"})", 0, 400},
      {"/client_radio_config", R"({"name":"East\r"})", SetRadioConfig},
      {"/client_radio_config", R"({"name":"East,RE"})", 0, 400},
      {"/client_radio_config", R"({"name":"Twenty characters ok\rATRE"})", 0, 400},
      {"/client_radio_config", R"({"channel":3})", 0, 400},
      {"/client_radio_config", R"({"name":"\r\r"})", 0, 400},
      {"/ap_status", R"({"command":"reset_ap_open_timer"})", 0},
      {"/log_to_file", R"({"value":99,"description":"from outside"})", 0},
  };
  for (const auto& command : cases) {
    EXPECT_EQ(put(command.path, command.json), command.status) << command.path << command.json;
    EXPECT_EQ(take_operations(), command.operations) << command.path << command.json;
  }
  EXPECT_EQ(get<BaseMsg>("/run_test").command(), "loopback");
  EXPECT_TRUE(panel::engine.consume_config_readdress_request());
  EXPECT_EQ(panel::manager->stop_price_retries, 1);
  EXPECT_EQ(log.count(" to -15%"), 1);
}

TEST_F(Routes, GetsAnswerBeforeTheFrontPanelHasStarted) {
  const std::pair<const char*, std::uint32_t> cases[] = {{"/detect_displays", DetectDisplays},
                                                         {"/reset_displays", GlobalReset},
                                                         {"/client_radio_config", GetRadioConfig},
                                                         {"/network_status", 0},
                                                         {"/network_price_update_status", 0},
                                                         {"/ap_status", 0},
                                                         {"/jobs", 0}};
  for (const auto& [path, operations] : cases) {
    EXPECT_EQ(client->get(path, nullptr, patience)->status(), 200) << path;
    EXPECT_EQ(take_operations(), operations) << path;
  }
  EXPECT_TRUE(get<BaseMsg>("/ping").status());
  EXPECT_THAT(get<AppStates>("/app_state").state(), testing::ElementsAre(Detect));
}

TEST_F(Routes, ModifySetsOneFieldOrNothing) {
  const struct {
    const char* uuid;
    const char* name;
    const char* value;
    int status;
    const char* shown = nullptr;
  } cases[] = {
      {"server", "channel", " 6x", 200, "channel: 6"},
      {"server", "channel", "x6", 404, "channel: 6"},
      {"server", "channel", "2147483648", 404, "channel: 6"},
      {"server", "uuid", "other", 404},
      {"client", "fw_rev", "1.2", 200, R"(firmwareVersion: "1.2")"},
      {"module", "fw_rev", "12", 200, "fw_rev: 12"},
      {"module", "status", "8", 200, "status: command_blank"},
      {"module", "status", "unreachable", 200, R"("module" fw_rev)"},
      {"direct", "pv3", "1", 200, "pv3: true"},
      {"direct", "pv3", "no", 404, "pv3: true"},
      {"wired display", "subtype", "message", 200, "subtype: message"},
      {"wired display", "frameSelect", R"([{"price":4}])", 200, "frameSelect { price: 4 }"},
      {"wired display", "frameSelect", R"([{"cost":5}])", 404, "frameSelect { price: 4 }"},
      {"lone client", "name", "x", 404},
      {"stray module", "hwId", "x", 404},
      {"", "name", "x", 400},
      {"server", "", "x", 400},
  };
  for (const auto& edit : cases) {
    SCOPED_TRACE(tansy::cat(edit.uuid, ' ', edit.name, ' ', edit.value));
    ModifyChildTypeMsg request;
    request.set_child_uuid(edit.uuid);
    request.set_parameter_name(edit.name);
    request.set_parameter_value(edit.value);
    EXPECT_EQ(client->put_from("/mods_configured/modify", request, nullptr, patience)->status(),
              edit.status);
    if (edit.shown) {
      EXPECT_THAT(node(edit.uuid), HasSubstr(edit.shown));
    }
  }
  EXPECT_EQ(log.count("Invalid parameter name or value for Server: channel"), 2);
  EXPECT_EQ(put("/mods_available/modify", R"({"childUuid":"server","parameterName":"name"})"), 404);
}

TEST_F(Routes, ModuleStatusIsStoredAtAnyDepthAndCleared) {
  const auto update = [this](const std::string& module) {
    return put("/mods_configured/update_ext_status",
               R"({"modsConfigured":[{"module":)" + module + "}]}");
  };
  EXPECT_EQ(update(R"({"uuid":"stray module","extStatus":{"tempKelvin":300}})"), 204);
  EXPECT_THAT(node("stray module"), HasSubstr("tempKelvin: 300"));
  EXPECT_EQ(update(R"({"uuid":"stray module"})"), 204);
  EXPECT_THAT(node("stray module"), testing::Not(HasSubstr("extStatus")));
}

TEST_F(Routes, BlankingIsStoredAndQueued) {
  EXPECT_EQ(put("/set_blank_all", R"({"status":true})"), 200);
  EXPECT_EQ(take_operations(), BlankDisplays);
  EXPECT_THAT(blanked(), testing::ElementsAre("radio display", "wired display", "lone display"));

  EXPECT_EQ(put("/blank", R"({"command":"wired display"})"), 204);
  EXPECT_EQ(take_operations(), BlankDisplays);
  EXPECT_EQ(put("/blank", R"({"command":"unknown","value":2})"), 204);
  EXPECT_EQ(take_operations(), BlankDisplays);
  EXPECT_THAT(blanked(), testing::ElementsAre("radio display", "lone display"));
}

}  // namespace

#include <gmock/gmock.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/ports/comm_option.h>
#include <schema/Nusa.pb.h>
#include <tansy/files.h>
#include <tansy/logger.h>
#include <tansy/paths.h>
#include <test_support/recording_publisher.h>

#include <filesystem>
#include <fstream>

namespace nusa {
namespace {

namespace fs = std::filesystem;
using tansy::TraceLevel;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

using pv5controller::test::RecordingPublisher;

class Log : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(std::getenv("PV5_SANDBOX")) << "this deletes log files"; }
  ~Log() override { shutdown_pv5_logging(); }

  static std::vector<fs::path> files() {
    return {fs::directory_iterator(tansy::paths::log_dir), fs::directory_iterator()};
  }

  std::vector<BaseMsg> events() const { return publisher->events<BaseMsg>("/event/logUpdate"); }

  std::shared_ptr<RecordingPublisher> publisher = std::make_shared<RecordingPublisher>();
  std::vector<std::string> console;
  tansy::LogSink sink{[this](const tansy::LogItem& item) { console.push_back(item.text); }};
};

TEST_F(Log, EachDestinationReachesItsOutputs) {
  log_info("too early");
  init_pv5_logging(publisher);
  console.clear();
  for (int destination = 0; destination <= 5; ++destination) {
    log_info(std::to_string(destination), LogDestination{destination});
  }
  pv5_log_file_route(TraceLevel::off, "from the browser");

  EXPECT_THAT(console, ElementsAre("2", "3", "5"));
  std::string statuses;
  for (const auto& event : events()) statuses += event.status() ? 'y' : 'n';
  EXPECT_EQ(statuses, "nyyynn");
  const std::string stamp = "[0-9/]{10} [0-9:]{8}";
  EXPECT_THAT(events().at(0).description(), MatchesRegex(stamp + ": 0\n"));
  EXPECT_THAT(tansy::slurp_file(files().at(0)),
              MatchesRegex("(" + stamp + " - INFO   : PV5 - [135]\n){3}" + stamp +
                           " - UNKNOWN: from the browser\n"));

  shutdown_pv5_logging();
  EXPECT_EQ(publisher.use_count(), 1);
}

TEST_F(Log, FilesRotateAndTheOldestGo) {
  fs::create_directory(tansy::paths::log_dir);
  const fs::path old = fs::path(tansy::paths::log_dir) / "old.txt";
  std::ofstream{old};
  fs::resize_file(old, 195 << 20);
  init_pv5_logging(nullptr);

  const std::string megabyte(1 << 20, 'x');
  for (int i = 0; i < 9; ++i) pv5_log_file_route(TraceLevel::info, megabyte);
  EXPECT_TRUE(fs::exists(old));
  // Files are named by the second.
  for (const auto stamp = get_timestamp(); stamp == get_timestamp();) usleep(10'000);
  usleep(20'000);
  pv5_log_file_route(TraceLevel::info, megabyte);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(files().size(), 2U);
}

TEST_F(Log, FailingOutputsAreReportedOnceAndStopNothing) {
  std::ofstream{"/var/log/nusa"};
  publisher->broken = true;
  init_pv5_logging(publisher);
  log_error("first");
  log_error("second");
  EXPECT_THAT(console, Contains("Failed to create log directory!"));
  EXPECT_THAT(console, Contains(HasSubstr("the log file failed")).Times(1));
  EXPECT_THAT(console, Contains(HasSubstr("no socket")).Times(1));
  EXPECT_THAT(console, Contains("second"));
}

TEST_F(Log, BytesFromTheWireStillMakeAnEvent) {
  init_pv5_logging(publisher);
  log_info("radio \xE9");
  EXPECT_THAT(events().at(0).description(), HasSubstr("radio \xEF\xBF\xBD"));
}

TEST_F(Log, OnlyAnErrorWithAMessageIsThrownAndItKeepsItsType) {
  const auto check = [](bool condition, const auto& error) {
    pv5_log_begin_if("missing", __FILE__, __LINE__, LogDestination::all, condition, nullptr, error);
  };
  check(false, LogException());
  check(true, LogException());
  EXPECT_THROW(check(false, std::range_error("quiet")), std::range_error);
  EXPECT_THROW(check(true, std::range_error("loud")), std::range_error);
  EXPECT_THAT(console, ElementsAre("missing", "loud"));
}

TEST_F(Log, PortLinesNameTheGivenOrTheSelectedClient) {
  pv5controller::comm_option port(-1, pv5controller::sign_port_a);
  for (const char* name : {"-", "A1", "A2"}) {
    auto& network = port.add_network();
    network.set_client_uuid(name);
    network.set_client_server_relationship(name);
  }
  port.set_current_dest_addr("A2");
  pv5_log(TraceLevel::info, "wired", port);
  port.set_radio(true);
  for (const int network : {0, 1, 3}) pv5_log(TraceLevel::info, "x", port, network);
  EXPECT_THAT(console, ElementsAre("Port: Sign Port 1 - wired", "Port: Sign Port 1 - x",
                                   "Port: Sign Port 1 - Client : A1 - x",
                                   "Port: Sign Port 1 - Client : A2 - x"));
}

}  // namespace
}  // namespace nusa

#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <tansy/log.h>
#include <tansy/unique_fd.h>

#include <array>
#include <cstdlib>

namespace tansy {
namespace {

using testing::ElementsAre;

/// Stands in for the system's log daemon.
class SystemLog {
 public:
  SystemLog() {
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = "/dev/log"};
    EXPECT_EQ(bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }

  /// The texts received so far, each without the header that the system log puts before it.
  std::vector<std::string> texts() const {
    std::vector<std::string> texts;
    std::array<char, 512> datagram;
    for (ssize_t size;
         (size = recv(socket_.get(), datagram.data(), datagram.size(), MSG_DONTWAIT)) > 0;) {
      const std::string_view text(datagram.data(), static_cast<std::size_t>(size));
      texts.emplace_back(text.substr(text.rfind(": ") + 2));
    }
    return texts;
  }

 private:
  UniqueFd socket_{::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
};

/// Sets up logging in a child process, as a program starts, and logs a line at each level. The
/// child inherits the logger, which this process must therefore not have set up.
void log_every_level_in_a_new_process(LogFacility facility, const char* quvlog) {
  const pid_t child = fork();
  if (child == 0) {
    if (quvlog) {
      setenv("QUVLOG", quvlog, 1);
    } else {
      unsetenv("QUVLOG");
    }
    set_log_level(TraceLevel::extreme);
    init_logging(facility);
    for (int level = 0; level < int(TraceLevel::off); ++level) {
      log(TraceLevel(level), here(), cat(TraceLevel(level)));
    }
    std::_Exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
}

TEST(Log, FiltersByLevelAndNamesTheProvider) {
  std::vector<std::string> lines;
  const LogSink sink(
      [&](const LogItem& item) { lines.push_back(cat(item.level, '|', item.text)); });
  const auto provider = make_provider("port", "2");

  log_debug(here(), "hidden");
  log_warn(here(), "try ", 2, " \n");
  log_error(std::shared_ptr<Provider>(), here(), "no provider");
  EXPECT_EQ(trace_error(provider, here(), "silent"), "silent");
  Info() << "";
  Info() << 1 << 2;
  set_log_level(TraceLevel::off);
  EXPECT_EQ(trace(TraceLevel::error, here(), "off "), "off");

  EXPECT_THAT(lines, ElementsAre("warning|try 2", "error|port[2]: silent", "info|12"));
}

TEST(Log, SystemLogTakesInfoAndAboveUnlessQuvlogLowersIt) {
  const struct {
    const char* quvlog;
    std::vector<std::string> logged;
    LogFacility facility = LogFacility::daemon;
  } cases[] = {
      {nullptr, {"info", "warning", "error"}},
      {"Verbose", {"verbose", "info", "warning", "error"}},
      {"Debug", {"debug", "verbose", "info", "warning", "error"}},
      {"Extreme", {"extreme", "debug", "verbose", "info", "warning", "error"}},
      {"debug", {"info", "warning", "error"}},
      {"Warning", {"info", "warning", "error"}},
      {"Extreme", {}, LogFacility::none},
  };
  const SystemLog system_log;
  for (const auto& [quvlog, logged, facility] : cases) {
    log_every_level_in_a_new_process(facility, quvlog);
    EXPECT_EQ(system_log.texts(), logged) << (quvlog ? quvlog : "unset");
  }
}

TEST(Log, HistoryKeepsTheLatestLines) {
  init_logging(LogFacility::none, 2);
  for (const int line : {1, 2, 3}) log_info(here(), line);
  ASSERT_EQ(log_history().size(), 2u);
  EXPECT_EQ(log_history().front().text, "2");
}

TEST(Provider, OwnersOfOneNameRemoveOnlyTheirOwn) {
  const auto first = add_provider("route", "a");
  const auto second = add_provider("route", "a");
  remove_provider(first);
  EXPECT_THAT(find_providers("route[a]"), ElementsAre(second));
  EXPECT_THAT(find_providers("route[]"), ElementsAre(second));

  const auto histogram = second->add_histogram("time", 0, 10, 2);
  for (const int sample : {1, 2, 3}) histogram->record(sample);
  EXPECT_THAT(histogram->samples(), ElementsAre(2, 3));
}

}  // namespace
}  // namespace tansy

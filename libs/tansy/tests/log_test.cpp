#include <gmock/gmock.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <tansy/files.h>
#include <tansy/log.h>
#include <tansy/unique_fd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <functional>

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
  SystemLog(const SystemLog&) = delete;
  SystemLog& operator=(const SystemLog&) = delete;
  ~SystemLog() { unlink("/dev/log"); }

  /// The datagrams received so far, as they came.
  std::vector<std::string> datagrams() const {
    std::vector<std::string> datagrams;
    std::array<char, 512> datagram;
    for (ssize_t size;
         (size = recv(socket_.get(), datagram.data(), datagram.size(), MSG_DONTWAIT)) > 0;) {
      datagrams.emplace_back(datagram.data(), static_cast<std::size_t>(size));
    }
    return datagrams;
  }

  /// The texts received so far, each without the header that the system log puts before it.
  std::vector<std::string> texts() const {
    std::vector<std::string> texts;
    for (const std::string_view datagram : datagrams()) {
      texts.emplace_back(datagram.substr(datagram.rfind(": ") + 2));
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

/// A child process that logs as a program does, one step at a time, at the parent's word.
class LoggingChild {
 public:
  explicit LoggingChild(const std::vector<std::function<void()>>& steps) {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    parent_end_.reset(ends[0]);
    const UniqueFd child_end(ends[1]);
    pid_ = fork();
    if (pid_ != 0) return;
    std::freopen(console_file, "w", stderr);
    for (const auto& step : steps) {
      char go = 0;
      if (read(child_end.get(), &go, 1) != 1) std::_Exit(1);
      step();
      std::fflush(stderr);
      if (write(child_end.get(), &go, 1) != 1) std::_Exit(1);
    }
    std::_Exit(0);
  }

  ~LoggingChild() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  /// Runs the next step; false when it does not end within the deadline.
  [[nodiscard]] bool step(std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    char go = 0;
    if (write(parent_end_.get(), &go, 1) != 1) return false;
    pollfd done{parent_end_.get(), POLLIN, 0};
    return poll(&done, 1, static_cast<int>(deadline.count())) == 1 &&
           read(parent_end_.get(), &go, 1) == 1;
  }

  static std::string console() { return slurp_file(console_file); }

 private:
  static constexpr char console_file[] = "/tmp/console";
  UniqueFd parent_end_;
  pid_t pid_ = -1;
};

TEST(Log, SystemLogThatReadsNothingHoldsNoLineAndHearsLaterHowManyItMissed) {
  constexpr int lines = 1000;
  const SystemLog system_log;
  LoggingChild child({[] {
                        init_logging(LogFacility::daemon);
                        for (int line = 0; line < lines; ++line) log_info(here(), "line ", line);
                      },
                      [] { log_error(here(), "after: all"); }});

  ASSERT_TRUE(child.step()) << "held by the system log";
  const auto taken = system_log.datagrams();
  ASSERT_THAT(taken, testing::Not(testing::IsEmpty()));
  ASSERT_LT(taken.size(), std::size_t{lines});
  EXPECT_THAT(taken.front(),
              testing::MatchesRegex(cat("<30>[A-Z][a-z][a-z] [ 123][0-9] ",
                                        "[0-9][0-9]:[0-9][0-9]:[0-9][0-9] ",
                                        program_invocation_short_name, "\\[[0-9]+\\]: line 0")));
  const auto console = LoggingChild::console();
  EXPECT_TRUE(contains(console, "System log is full") && contains(console, "line 999"));

  ASSERT_TRUE(child.step());
  const auto later = system_log.datagrams();
  ASSERT_EQ(later.size(), 2u);
  EXPECT_THAT(later[0], testing::StartsWith("<28>"));
  EXPECT_THAT(later[0], testing::EndsWith(cat("]: Lines dropped while the system log was full: ",
                                              lines - taken.size())));
  EXPECT_THAT(later[1], testing::StartsWith("<27>"));
  EXPECT_THAT(later[1], testing::EndsWith("]: after: all"));
}

TEST(Log, SystemLogIsFoundAgainWhenItsDaemonRestarts) {
  // The child must not hold the daemon's first socket open.
  LoggingChild child({[] {
                        init_logging(LogFacility::daemon);
                        log_info(here(), "before");
                      },
                      [] { log_info(here(), "after"); }});
  auto system_log = std::make_unique<SystemLog>();
  ASSERT_TRUE(child.step());
  EXPECT_THAT(system_log->texts(), ElementsAre("before"));
  system_log.reset();
  system_log = std::make_unique<SystemLog>();
  ASSERT_TRUE(child.step());
  EXPECT_THAT(system_log->texts(), ElementsAre("after"));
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

#include <syslog.h>
#include <tansy/clock.h>
#include <tansy/log.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "system_log.h"

namespace tansy {
namespace {

constexpr std::size_t default_history_size = 2048;

/// The values of QUVLOG that let lines below info into the system log.
constexpr std::pair<std::string_view, TraceLevel> system_log_levels[] = {
    {"Extreme", TraceLevel::extreme},
    {"Debug", TraceLevel::debug},
    {"Verbose", TraceLevel::verbose}};

struct Logger {
  std::atomic<TraceLevel> level = TraceLevel::info;
  std::mutex mutex;
  bool initialized = false;
  bool to_console = true;
  std::optional<SystemLog> system_log;
  TraceLevel system_log_level = TraceLevel::info;
  std::size_t history_size = default_history_size;
  std::deque<LogItem> history;
  std::vector<const std::function<void(const LogItem&)>*> sinks;
};

Logger& logger() {
  // Never destroyed: objects of static duration still log while the process ends.
  static auto* instance = new Logger;
  return *instance;
}

TraceLevel system_log_filter() {
  const char* const wanted = std::getenv("QUVLOG");
  for (const auto& [name, level] : system_log_levels) {
    if (wanted && wanted == name) return level;
  }
  return TraceLevel::info;
}

void write_to_console(const LogItem& item) {
  const auto line = cat(to_iso8601(item.time), ' ', item.level, ": ", item.text, '\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

LogItem make_item(TraceLevel level, SourceLine source, std::string text) {
  return {level, std::move(text), source, std::this_thread::get_id(),
          std::chrono::system_clock::now()};
}

/// Every output but the system log.
void keep(Logger& self, LogItem item) {
  if (self.to_console) write_to_console(item);
  for (const auto* sink : self.sinks) (*sink)(item);
  self.history.push_back(std::move(item));
  while (self.history.size() > self.history_size) self.history.pop_front();
}

/// The other outputs hear when the system log begins to drop lines; it hears the count later.
void send_to_system_log(Logger& self, const LogItem& item) {
  if (!self.system_log || item.level < self.system_log_level) return;
  const bool was_full = self.system_log->full();
  if (self.system_log->send(item.level, item.text) == SystemLog::Outcome::dropped && !was_full) {
    keep(self, make_item(TraceLevel::warning, here(),
                         "System log is full: its lines are dropped until it reads again"));
  }
}

void write(TraceLevel level, SourceLine source, std::string text) {
  auto item = make_item(level, source, std::move(text));
  auto& self = logger();
  std::lock_guard lock(self.mutex);
  send_to_system_log(self, item);
  keep(self, std::move(item));
}

}  // namespace

void init_logging(LogFacility facility, std::size_t history_size) {
  auto& self = logger();
  std::lock_guard lock(self.mutex);
  if (std::exchange(self.initialized, true)) return;
  if (history_size > 0) self.history_size = history_size;
  if (facility == LogFacility::none) return;
  self.system_log.emplace(facility == LogFacility::daemon ? LOG_DAEMON : LOG_USER);
  self.system_log_level = system_log_filter();
  // A service's standard error ends in the journal too, where each line would then stand twice.
  self.to_console = facility != LogFacility::daemon || !std::getenv("JOURNAL_STREAM");
}

void set_log_level(TraceLevel level) { logger().level = level; }

TraceLevel log_level() { return logger().level; }

bool is_logging_allowed(TraceLevel level) {
  return level != TraceLevel::off && level >= log_level();
}

std::vector<LogItem> log_history() {
  std::lock_guard lock(logger().mutex);
  return {logger().history.begin(), logger().history.end()};
}

LogSink::LogSink(std::function<void(const LogItem&)> write) : write_(std::move(write)) {
  std::lock_guard lock(logger().mutex);
  logger().sinks.push_back(&write_);
}

LogSink::~LogSink() {
  std::lock_guard lock(logger().mutex);
  std::erase(logger().sinks, &write_);
}

void log(TraceLevel level, SourceLine source, std::string_view text) {
  if (!is_logging_allowed(level)) return;
  if (auto line = trim_right(text); !line.empty()) write(level, source, std::move(line));
}

void log(const std::shared_ptr<Provider>& provider, TraceLevel level, SourceLine source,
         std::string_view text) {
  if (!provider || !is_logging_allowed(level)) return;
  write(level, source, cat(provider->full_name(), ": ", text));
}

std::string trace(TraceLevel level, SourceLine source, std::string_view text) {
  log(level, source, text);
  return trim_right(text);
}

std::string trace(const std::shared_ptr<Provider>& provider, TraceLevel level, SourceLine source,
                  std::string_view text) {
  log(provider, level, source, text);
  return std::string(text);
}

Log::~Log() {
  if (provider_) {
    log(provider_, level_, source_, stream_.view());
  } else {
    log(level_, source_, stream_.view());
  }
}

}  // namespace tansy

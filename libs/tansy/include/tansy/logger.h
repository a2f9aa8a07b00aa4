#pragma once

#include <tansy/trace_level.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tansy {

struct LogItem {
  TraceLevel level;
  std::string text;
  SourceLine source;
  std::thread::id thread;
  std::chrono::system_clock::time_point time;
};

/// The system log's facility; `none` logs to standard error alone.
enum class LogFacility { none, daemon, user };

/// Sets up the process's logger, unless that was done before. Until then lines go to standard
/// error. A history size of 0 means 2048 lines.
void init_logging(LogFacility facility, std::size_t history_size = 0);

/// The level is info until it is changed.
void set_log_level(TraceLevel level);
TraceLevel log_level();
bool is_logging_allowed(TraceLevel level);

/// The latest lines that passed the level, oldest first.
std::vector<LogItem> log_history();

/// Hands every line that passes the level to a function for as long as it lives. The function is
/// called for one line at a time and must not log.
class LogSink {
 public:
  explicit LogSink(std::function<void(const LogItem&)> write);
  LogSink(const LogSink&) = delete;
  LogSink& operator=(const LogSink&) = delete;
  ~LogSink();

 private:
  std::function<void(const LogItem&)> write_;
};

}  // namespace tansy

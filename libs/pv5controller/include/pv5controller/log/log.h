// The controller's log: rotating files, the platform log and the web user interface.
// Any thread may log, and a failing output never reaches the caller.
#pragma once

#include <tansy/trace_level.h>

#include <exception>
#include <memory>
#include <source_location>
#include <string>
#include <utility>

namespace pylon {
class Publisher;
}
namespace tansy {
class Provider;
}

namespace nusa {

/// Where a line goes. The user interface is sent every line; the event's status is true for the
/// three destinations that do not name it and name something else.
enum class LogDestination {
  none = 0,
  file = 1,
  console = 2,
  file_and_console = 3,
  ui = 4,
  all = 5
};

/// The source of a console line; null stands for the global log.
using LogProvider = std::shared_ptr<tansy::Provider>;

/// Given the error texts of the radio and transmit code when it is not null.
extern void (*pv5_log_callback)(const std::string&);

/// Starts the file output, creating the log directory when it is missing, and the events on
/// "/event/logUpdate". When the files cannot be set up, the other outputs still run.
void init_pv5_logging(std::shared_ptr<pylon::Publisher> publisher);

/// Closes the log file and releases the publisher. Only the console output remains.
void shutdown_pv5_logging();

void pv5_log(tansy::TraceLevel level, const std::string& text, const char* file, int line,
             LogDestination destination, const LogProvider& provider = nullptr);

/// Logs with the caller's own source position.
inline void pv5_log(tansy::TraceLevel level, const std::string& text,
                    LogDestination destination = LogDestination::all,
                    const LogProvider& provider = nullptr,
                    std::source_location where = std::source_location::current()) {
  pv5_log(level, text, where.file_name(), static_cast<int>(where.line()), destination, provider);
}

inline void log_error(const std::string& text, LogDestination destination = LogDestination::all,
                      std::source_location where = std::source_location::current()) {
  pv5_log(tansy::TraceLevel::error, text, destination, nullptr, where);
}

inline void log_warning(const std::string& text, LogDestination destination = LogDestination::all,
                        std::source_location where = std::source_location::current()) {
  pv5_log(tansy::TraceLevel::warning, text, destination, nullptr, where);
}

inline void log_info(const std::string& text, LogDestination destination = LogDestination::all,
                     std::source_location where = std::source_location::current()) {
  pv5_log(tansy::TraceLevel::info, text, destination, nullptr, where);
}

inline void log_debug(const std::string& text, LogDestination destination = LogDestination::all,
                      std::source_location where = std::source_location::current()) {
  pv5_log(tansy::TraceLevel::debug, text, destination, nullptr, where);
}

/// Writes a line of the user interface into the log file, and nowhere else.
void pv5_log_file_route(tansy::TraceLevel level, const std::string& text);

/// With an empty message, asks `pv5_log_begin_if` for the log line without the throw.
class LogException : public std::exception {
 public:
  explicit LogException(std::string message = {}) : message_(std::move(message)) {}

  [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

/// Logs an error when `condition` holds: the message of `error`, or `text` when that is empty.
/// An `error` with a message is then thrown, whatever the condition.
template <typename Error>
void pv5_log_begin_if(const std::string& text, const char* file, int line,
                      LogDestination destination, bool condition, const LogProvider& provider,
                      const Error& error) {
  const std::string message = error.what();
  if (condition) {
    pv5_log(tansy::TraceLevel::error, message.empty() ? text : message, file, line, destination,
            provider);
  }
  if (!message.empty()) {
    throw error;
  }
}

/// The name of a level in the log file; "UNKNOWN" for one that has none.
[[nodiscard]] const std::string& get_log_prefix(tansy::TraceLevel level);

/// The local time, moved by the log offset, as "%m/%d/%Y %H:%M:%S".
[[nodiscard]] std::string get_timestamp();

/// The seconds that are added to every time stamp of the log; 0 at start.
void set_log_offset(long seconds);
[[nodiscard]] long get_log_offset();

/// The three outputs of `pv5_log`. Each tests the destination itself.
void _pv5_log_file(tansy::TraceLevel level, const std::string& text, LogDestination destination);
void _pv5_log_ui(tansy::TraceLevel level, const std::string& text, LogDestination destination);
void _pv5_log_console(tansy::TraceLevel level, const std::string& text, const char* file, int line,
                      LogDestination destination, const LogProvider& provider);

}  // namespace nusa

#include <pv5controller/events.h>
#include <pv5controller/log/log.h>
#include <pv5controller/util/utilities.h>
#include <pylon/publisher.h>
#include <schema/Nusa.pb.h>
#include <support/strprintf.h>
#include <tansy/log.h>

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>

#include "log/log_file.h"

namespace nusa {

void (*pv5_log_callback)(const std::string&) = nullptr;

namespace {

using tansy::TraceLevel;

std::atomic<long> time_offset = 0;

struct Outputs {
  std::mutex file_mutex;
  std::unique_ptr<LogFile> file;
  std::mutex publisher_mutex;
  std::shared_ptr<pylon::Publisher> publisher;
};

Outputs& outputs() {
  // Never destroyed: the device singletons may still log while the process ends.
  static auto* instance = new Outputs;
  return *instance;
}

/// Keeps the failure of one output from the thread that logs. Only the first is reported, since a
/// full disk would otherwise double every line.
class OutputGuard {
 public:
  explicit constexpr OutputGuard(const char* name) : name_(name) {}

  template <typename Write>
  void run(const Write& write) {
    try {
      write();
    } catch (const std::exception& error) {
      if (!reported_.exchange(true)) {
        tansy::log_error(tansy::here(), "Logging to ", name_, " failed: ", error.what());
      }
    }
  }

 private:
  const char* name_;
  std::atomic<bool> reported_ = false;
};

constinit OutputGuard file_guard("the log file");
constinit OutputGuard ui_guard("the user interface");
constinit OutputGuard console_guard("the console");

bool names_file(LogDestination destination) {
  using enum LogDestination;
  return destination == file || destination == file_and_console || destination == all;
}

bool names_console(LogDestination destination) {
  using enum LogDestination;
  return destination == console || destination == file_and_console || destination == all;
}

bool event_status(LogDestination destination) {
  return destination != LogDestination::all &&
         (names_file(destination) || names_console(destination));
}

void write_file_line(TraceLevel level, const std::string& text) {
  file_guard.run([&] {
    const std::lock_guard lock(outputs().file_mutex);
    if (!outputs().file) return;
    outputs().file->write(strprintf("%-7s: ", get_log_prefix(level).c_str()) + text + '\n');
  });
}

std::shared_ptr<pylon::Publisher> current_publisher() {
  const std::lock_guard lock(outputs().publisher_mutex);
  return outputs().publisher;
}

void replace_publisher(std::shared_ptr<pylon::Publisher> publisher) {
  const std::lock_guard lock(outputs().publisher_mutex);
  outputs().publisher.swap(publisher);
}

}  // namespace

void init_pv5_logging(std::shared_ptr<pylon::Publisher> publisher) {
  replace_publisher(std::move(publisher));
  prepare_log_directory();
  file_guard.run([] {
    const std::lock_guard lock(outputs().file_mutex);
    outputs().file = std::make_unique<LogFile>();
  });
}

void shutdown_pv5_logging() {
  replace_publisher(nullptr);
  const std::lock_guard lock(outputs().file_mutex);
  outputs().file.reset();
}

void pv5_log(TraceLevel level, const std::string& text, const char* file, int line,
             LogDestination destination, const LogProvider& provider) {
  _pv5_log_file(level, text, destination);
  _pv5_log_ui(level, text, destination);
  _pv5_log_console(level, text, file, line, destination, provider);
}

void pv5_log_file_route(TraceLevel level, const std::string& text) { write_file_line(level, text); }

void _pv5_log_file(TraceLevel level, const std::string& text, LogDestination destination) {
  if (names_file(destination)) write_file_line(level, "PV5 - " + text);
}

void _pv5_log_ui(TraceLevel level, const std::string& text, LogDestination destination) {
  const auto publisher = current_publisher();
  if (!publisher) return;
  ui_guard.run([&] {
    BaseMsg event;
    // Lines quote bytes from the wires, and an event that is not UTF-8 could not be parsed.
    event.set_description(get_timestamp() + ": " + pv5controller::to_utf8_with_fallback(text) +
                          '\n');
    event.set_value(static_cast<int>(level));
    event.set_status(event_status(destination));
    publisher->put_from(pv5controller::topic::log_update, event);
  });
}

void _pv5_log_console(TraceLevel level, const std::string& text, const char* file, int line,
                      LogDestination destination, const LogProvider& provider) {
  if (!names_console(destination)) return;
  console_guard.run([&] { tansy::Log(level, {file, line}, provider) << text; });
}

const std::string& get_log_prefix(TraceLevel level) {
  static const std::string unknown = "UNKNOWN";
  static const std::map<TraceLevel, std::string> names = {
      {TraceLevel::error, "ERROR"}, {TraceLevel::warning, "WARNING"},
      {TraceLevel::info, "INFO"},   {TraceLevel::verbose, "VERBOSE"},
      {TraceLevel::debug, "DEBUG"}, {TraceLevel::extreme, "EXTREME"},
  };
  const auto found = names.find(level);
  return found != names.end() ? found->second : unknown;
}

std::string get_timestamp() {
  using std::chrono::system_clock;
  const std::time_t time = system_clock::to_time_t(system_clock::now()) + get_log_offset();
  std::tm local{};
  localtime_r(&time, &local);
  std::array<char, 80> text{};
  return {text.data(), std::strftime(text.data(), text.size(), "%m/%d/%Y %H:%M:%S", &local)};
}

void set_log_offset(long seconds) { time_offset = seconds; }

long get_log_offset() { return time_offset; }

}  // namespace nusa

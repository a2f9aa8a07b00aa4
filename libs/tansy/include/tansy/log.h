#pragma once

#include <tansy/logger.h>
#include <tansy/provider.h>
#include <tansy/text.h>
#include <tansy/trace_level.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace tansy {

/// Logs the text without its trailing white space, unless that leaves nothing.
void log(TraceLevel level, SourceLine source, std::string_view text);

/// Logs the text unchanged after the provider's name. A null provider logs nothing.
void log(const std::shared_ptr<Provider>& provider, TraceLevel level, SourceLine source,
         std::string_view text);

/// Log as `log` does and return the text, to be the message of an exception.
std::string trace(TraceLevel level, SourceLine source, std::string_view text);
std::string trace(const std::shared_ptr<Provider>& provider, TraceLevel level, SourceLine source,
                  std::string_view text);

template <typename... Parts>
std::string trace_error(SourceLine source, const Parts&... parts) {
  return trace(TraceLevel::error, source, cat(parts...));
}

template <typename... Parts>
std::string trace_error(const std::shared_ptr<Provider>& provider, SourceLine source,
                        const Parts&... parts) {
  return trace(provider, TraceLevel::error, source, cat(parts...));
}

namespace detail {

template <TraceLevel level>
struct LogAt {
  template <typename... Parts>
  void operator()(SourceLine source, const Parts&... parts) const {
    if (is_logging_allowed(level)) log(level, source, cat(parts...));
  }

  template <typename... Parts>
  void operator()(const std::shared_ptr<Provider>& provider, SourceLine source,
                  const Parts&... parts) const {
    if (is_logging_allowed(level)) log(provider, level, source, cat(parts...));
  }
};

}  // namespace detail

/// `log_warn([provider,] here(), "port ", number, " is silent")` logs the parts joined.
inline constexpr detail::LogAt<TraceLevel::extreme> log_extreme;
inline constexpr detail::LogAt<TraceLevel::debug> log_debug;
inline constexpr detail::LogAt<TraceLevel::verbose> log_verbose;
inline constexpr detail::LogAt<TraceLevel::info> log_info;
inline constexpr detail::LogAt<TraceLevel::warning> log_warn;
inline constexpr detail::LogAt<TraceLevel::error> log_error;

/// Collects a line with `<<` and logs it when it is destroyed, through the provider if it has one.
class Log {
 public:
  explicit Log(TraceLevel level, SourceLine source = here(),
               std::shared_ptr<Provider> provider = nullptr)
      : level_(level), source_(source), provider_(std::move(provider)) {}
  ~Log();

  template <typename T>
  Log& operator<<(const T& value) {
    stream_ << value;
    return *this;
  }

 private:
  TraceLevel level_;
  SourceLine source_;
  std::shared_ptr<Provider> provider_;
  std::ostringstream stream_;
};

struct Debug : Log {
  explicit Debug(SourceLine source = here()) : Log(TraceLevel::debug, source) {}
};

struct Info : Log {
  explicit Info(SourceLine source = here()) : Log(TraceLevel::info, source) {}
};

struct Warn : Log {
  explicit Warn(SourceLine source = here()) : Log(TraceLevel::warning, source) {}
};

}  // namespace tansy

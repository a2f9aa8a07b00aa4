#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

namespace tansy {

enum class TraceLevel { extreme, debug, verbose, info, warning, error, off };

std::string_view trace_level_name(TraceLevel level);

/// Reads a level's name; "warn" stands for "warning".
std::optional<TraceLevel> parse_trace_level(std::string_view text);

std::ostream& operator<<(std::ostream& stream, TraceLevel level);

/// Sets the stream's fail state when the word names no level.
std::istream& operator>>(std::istream& stream, TraceLevel& level);

/// Where a log line comes from.
struct SourceLine {
  const char* file = "";
  int line = 0;
};

/// The caller's own position.
constexpr SourceLine here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  return {file, line};
}

}  // namespace tansy

#include <tansy/trace_level.h>

#include <array>
#include <istream>
#include <ostream>
#include <string>

namespace tansy {
namespace {

constexpr std::array<std::string_view, 7> names = {"extreme", "debug", "verbose", "info",
                                                   "warning", "error", "off"};

}  // namespace

std::string_view trace_level_name(TraceLevel level) {
  const auto index = static_cast<std::size_t>(level);
  return index < names.size() ? names[index] : "unknown";
}

std::optional<TraceLevel> parse_trace_level(std::string_view text) {
  if (text == "warn") return TraceLevel::warning;
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (text == names[index]) return static_cast<TraceLevel>(index);
  }
  return std::nullopt;
}

std::ostream& operator<<(std::ostream& stream, TraceLevel level) {
  return stream << trace_level_name(level);
}

std::istream& operator>>(std::istream& stream, TraceLevel& level) {
  std::string word;
  stream >> word;
  if (const auto parsed = parse_trace_level(word)) {
    level = *parsed;
  } else {
    stream.setstate(std::ios::failbit);
  }
  return stream;
}

}  // namespace tansy

#include <tansy/cli/serdes.h>

namespace tansy::tansy_internal {
namespace {

int decimals_of(const Duration& duration) {
  if (duration.is_whole_number() || duration.is_concept()) return 0;
  const auto nanoseconds = duration.nanoseconds();
  if (nanoseconds % 100'000'000 == 0) return 1;
  if (nanoseconds % 1'000'000 == 0) return 3;
  return nanoseconds % 1'000 == 0 ? 6 : 9;
}

}  // namespace

std::optional<std::string> text_of(const std::any& raw) {
  if (const auto* text = std::any_cast<std::string>(&raw)) return *text;
  if (const auto* text = std::any_cast<const char*>(&raw)) return tansy::to_string(*text);
  return std::nullopt;
}

template <>
bool Serdes<Duration>::deserialize(const std::any& raw, Duration& out) {
  out = Duration::from(text_of(raw).value_or(""), Duration());
  return !out.is_not_initialized();
}

template <>
std::string Serdes<Duration>::serialize(const Duration& value) {
  return value.to_string(decimals_of(value));
}

template <>
bool Serdes<TraceLevel>::deserialize(const std::any& raw, TraceLevel& out) {
  const auto level = parse_trace_level(trim(text_of(raw).value_or("")));
  if (level) out = *level;
  return level.has_value();
}

}  // namespace tansy::tansy_internal

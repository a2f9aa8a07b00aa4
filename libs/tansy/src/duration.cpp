#include <support/strprintf.h>
#include <tansy/duration.h>
#include <tansy/text.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <ostream>
#include <span>

namespace tansy {
namespace {

/// Wide enough that no product of two 64-bit counts overflows.
using Wide = __int128;

constexpr std::int64_t longest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t second = 1'000'000'000;
constexpr std::int64_t minute = 60 * second;
constexpr std::int64_t hour = 60 * minute;
constexpr std::int64_t day = 24 * hour;

struct Unit {
  char letter;
  std::int64_t nanoseconds;
};

constexpr Unit date_units[] = {{'Y', 365 * day}, {'M', 30 * day}, {'D', day}};
constexpr Unit time_units[] = {{'H', hour}, {'M', minute}, {'S', second}};

Duration saturated(Wide nanoseconds) {
  if (nanoseconds > longest) return Duration(TimeConcept::positive_infinity);
  if (nanoseconds < -longest) return Duration(TimeConcept::negative_infinity);
  return Duration(std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds)));
}

/// A number of units such as "12" or "0.25".
std::optional<Wide> read_amount(std::string_view number, std::int64_t unit) {
  const auto [whole, fraction] = split_pair(number, ".,", true);
  const auto digits = whole + fraction;
  if (whole.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return {};
  Wide amount = 0;
  for (const char digit : whole) {
    amount = amount * 10 + Wide(digit - '0') * unit;
    if (amount > longest) return {};
  }
  for (const char digit : fraction) amount += (digit - '0') * (unit /= 10);
  return amount;
}

/// Components such as "1H30M": each at most once, in the order of the units.
std::optional<Wide> read_components(std::string_view text, std::span<const Unit> units) {
  Wide total = 0;
  for (const auto& unit : units) {
    const auto end = text.find(unit.letter);
    if (end == std::string_view::npos) continue;
    const auto amount = read_amount(text.substr(0, end), unit.nanoseconds);
    if (!amount) return {};
    total += *amount;
    text.remove_prefix(end + 1);
  }
  if (!text.empty()) return {};
  return total;
}

std::string seconds_text(std::int64_t nanoseconds, int digits) {
  auto text = std::to_string(nanoseconds / second);
  if (digits > 0) text += strprintf(".%09d", int(nanoseconds % second)).substr(0, digits + 1);
  return text + 'S';
}

std::string finite_text(std::int64_t span, int digits) {
  const auto component = [](std::int64_t count, char letter) {
    return count > 0 ? cat(count, letter) : "";
  };
  const auto date = component(span / day, 'D');
  auto time = component(span % day / hour, 'H') + component(span % hour / minute, 'M');
  const auto seconds = seconds_text(span % minute, digits);
  const bool has_seconds = seconds.find_first_of("123456789") != std::string::npos;
  if (has_seconds || (date.empty() && time.empty())) time += seconds;
  return cat('P', date, time.empty() ? "" : "T", time);
}

}  // namespace

Duration Duration::from(std::string_view text, const Duration& fallback) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  if (!text.starts_with('P') || text == "P" || text.ends_with('T')) return fallback;
  const auto [date_text, time_text] = split_pair(text.substr(1), "T", true);
  const auto date = read_components(date_text, date_units);
  const auto time = read_components(time_text, time_units);
  if (!date || !time || *date + *time > longest) return fallback;
  return saturated(negative ? -(*date + *time) : *date + *time);
}

std::string Duration::to_string(int digits) const {
  if (is_not_initialized()) return "not initialized";
  if (is_concept()) return is_negative() ? "negative infinity" : "infinity";
  if (is_negative()) return '-' + (-*this).to_string(digits);
  return finite_text(nanoseconds_, digits);
}

std::int64_t Duration::nanoseconds() const {
  if (state_ == TimeConcept::positive_infinity) return longest;
  if (state_ == TimeConcept::negative_infinity) return -longest;
  return nanoseconds_;
}

Duration Duration::operator-() const {
  if (is_not_initialized()) return *this;
  if (!is_concept()) return saturated(-Wide(nanoseconds_));
  return Duration(is_negative() ? TimeConcept::positive_infinity : TimeConcept::negative_infinity);
}

Duration& Duration::operator+=(const Duration& other) {
  if (!is_concept() && !other.is_concept()) {
    *this = saturated(Wide(nanoseconds_) + other.nanoseconds_);
  } else if (!is_concept()) {
    *this = other;
  } else if (other.is_concept() && other.state_ != state_) {
    *this = Duration();
  }
  return *this;
}

std::partial_ordering Duration::operator<=>(const Duration& other) const {
  if (is_not_initialized() != other.is_not_initialized()) return std::partial_ordering::unordered;
  return std::pair(state_, nanoseconds_) <=> std::pair(other.state_, other.nanoseconds_);
}

Duration Milliseconds(std::int64_t count) { return saturated(Wide(count) * (second / 1000)); }
Duration Seconds(std::int64_t count) { return saturated(Wide(count) * second); }
Duration Minutes(std::int32_t count) { return saturated(Wide(count) * minute); }

std::ostream& operator<<(std::ostream& stream, const Duration& duration) {
  return stream << duration.to_string(duration.is_whole_number() ? 0 : 3);
}

}  // namespace tansy

#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tansy {

enum class TimeConcept { not_initialized, negative_infinity, finite, positive_infinity };

/// A signed span of nanoseconds that may also be infinite or not initialised.
///
/// A sum or product beyond the range (292 years) is infinite. A duration that is not initialised
/// is neither less nor greater than any other, and spoils every sum.
class Duration {
 public:
  constexpr Duration() = default;
  constexpr explicit Duration(TimeConcept state) : state_(state) {}
  constexpr explicit Duration(std::chrono::nanoseconds span)
      : state_(TimeConcept::finite), nanoseconds_(span.count()) {}

  /// Reads ISO-8601 (PnYnMnDTnHnMnS, with an optional minus sign); a year has 365 days and a
  /// month 30. Gives the fallback for any other text.
  static Duration from(std::string_view text, const Duration& fallback);

  /// ISO-8601 with that many decimals of seconds ("PT4S", "PT1M0.50S"), or "infinity",
  /// "negative infinity", "not initialized".
  std::string to_string(int digits = 0) const;

  /// The infinite states give the ends of the range, and the one not initialised gives 0.
  std::int64_t nanoseconds() const;
  std::int64_t to_milliseconds() const { return nanoseconds() / 1'000'000; }
  std::chrono::nanoseconds to_chrono() const { return std::chrono::nanoseconds(nanoseconds()); }

  bool is_concept() const { return state_ != TimeConcept::finite; }
  bool is_not_initialized() const { return state_ == TimeConcept::not_initialized; }
  bool is_positive_infinity() const { return state_ == TimeConcept::positive_infinity; }
  bool is_negative() const { return nanoseconds() < 0; }

  /// Whether it is a finite, whole number of seconds.
  bool is_whole_number() const { return !is_concept() && nanoseconds_ % 1'000'000'000 == 0; }

  Duration operator-() const;
  Duration& operator+=(const Duration& other);
  Duration& operator-=(const Duration& other) { return *this += -other; }
  friend Duration operator+(Duration left, const Duration& right) { return left += right; }
  friend Duration operator-(Duration left, const Duration& right) { return left -= right; }

  bool operator==(const Duration&) const = default;
  std::partial_ordering operator<=>(const Duration& other) const;

 private:
  TimeConcept state_ = TimeConcept::not_initialized;
  std::int64_t nanoseconds_ = 0;
};

Duration Milliseconds(std::int64_t count);
Duration Seconds(std::int64_t count);
Duration Minutes(std::int32_t count);

std::ostream& operator<<(std::ostream& stream, const Duration& duration);

}  // namespace tansy

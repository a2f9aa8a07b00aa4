#pragma once

#include <tansy/duration.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tansy {

/// A monotonic source of ticks.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t ticks() const = 0;
  virtual std::int64_t ticks_per_second() const = 0;

  /// The ticks as a duration.
  Duration now() const;
};

/// Zero for a rate of 0.
Duration clock_ticks_to_duration(std::int64_t ticks, std::int64_t ticks_per_second);

class ClockFactory {
 public:
  std::shared_ptr<Clock> make_steady_clock() const;
};

std::shared_ptr<ClockFactory> make_clock_factory();

using TimePoint = std::chrono::system_clock::time_point;

/// ISO-8601 in UTC, to the millisecond.
std::string to_iso8601(TimePoint time);

/// The system's time of day, which may jump when it is set.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual TimePoint now() const = 0;
};

std::shared_ptr<WallClock> make_wall_clock();

class StopWatch {
 public:
  explicit StopWatch(bool start_now = false) {
    if (start_now) start();
  }

  void start() { started_ = std::chrono::steady_clock::now(); }

  /// Microseconds since the start; 0 before it.
  std::int64_t elapsed() const;

 private:
  std::optional<std::chrono::steady_clock::time_point> started_;
};

}  // namespace tansy

#include <support/strprintf.h>
#include <tansy/clock.h>

#include <ctime>

namespace tansy {
namespace {

using std::chrono::steady_clock;

class SteadyClock : public Clock {
 public:
  std::int64_t ticks() const override { return steady_clock::now().time_since_epoch().count(); }
  std::int64_t ticks_per_second() const override { return steady_clock::period::den; }
};

class SystemClock : public WallClock {
 public:
  TimePoint now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace

Duration Clock::now() const { return clock_ticks_to_duration(ticks(), ticks_per_second()); }

Duration clock_ticks_to_duration(std::int64_t ticks, std::int64_t ticks_per_second) {
  if (ticks_per_second == 0) return Seconds(0);
  const auto rest = __int128(ticks % ticks_per_second) * std::nano::den / ticks_per_second;
  return Seconds(ticks / ticks_per_second) +
         Duration(std::chrono::nanoseconds(static_cast<std::int64_t>(rest)));
}

std::shared_ptr<Clock> ClockFactory::make_steady_clock() const {
  return std::make_shared<SteadyClock>();
}

std::shared_ptr<ClockFactory> make_clock_factory() { return std::make_shared<ClockFactory>(); }

std::string to_iso8601(TimePoint time) {
  using namespace std::chrono;
  const auto whole = floor<seconds>(time);
  const std::time_t count = whole.time_since_epoch().count();
  std::tm utc{};
  gmtime_r(&count, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%FT%T", &utc);
  return strprintf("%s.%03dZ", text, int(duration_cast<milliseconds>(time - whole).count()));
}

std::shared_ptr<WallClock> make_wall_clock() { return std::make_shared<SystemClock>(); }

std::int64_t StopWatch::elapsed() const {
  if (!started_) return 0;
  return duration_cast<std::chrono::microseconds>(steady_clock::now() - *started_).count();
}

}  // namespace tansy

#pragma once

#include <pv5controller/clock.h>

#include <map>
#include <mutex>

namespace pv5controller::test {

/// The device code's time for as long as it lives. It takes no real time, so the load of the
/// machine changes nothing: a sleep is skipped, and so is a wait for a descriptor that has no input
/// once every simulated line has answered. Each reading moves it on a little.
///
/// Every thread has a time of its own, so that one port's silence cannot time another port out.
/// A new thread starts at the latest time that any thread has reached. Create the clock before the
/// first timer is set, and join every thread that uses it before it is destroyed.
class TestClock : public TimeSource {
 public:
  TestClock();
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;
  ~TestClock() override;

  /// Moves every thread to the latest time that any has reached, and on by `span`.
  void advance(Span span);
  /// How far the thread that has come furthest is from the start.
  [[nodiscard]] Span elapsed() const;

  Instant now() override;
  void sleep_for(Span span) override;
  bool sleep_unless_stopped(Span span) override;
  Wait wait_readable(int fd, Span timeout) override;

 private:
  Instant pass(Span span);

  const Instant start_ = TimeSource::now();
  mutable std::mutex mutex_;
  Instant latest_ = start_;
  std::map<unsigned, Instant> thread_times_;
};

}  // namespace pv5controller::test

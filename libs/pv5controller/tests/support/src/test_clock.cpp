#include <sim/line.h>
#include <test_support/test_clock.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace pv5controller::test {
namespace {

using namespace std::chrono_literals;

// These two let a loop end that polls without ever waiting, or that always finds input.
constexpr Span time_of_a_reading = 10us;
constexpr Span time_of_some_input = 1ms;

constexpr Span wait_step = 10ms;

// The system gives a new thread the id of one that has ended.
unsigned this_thread_number() {
  static std::atomic<unsigned> threads = 0;
  thread_local const unsigned number = ++threads;
  return number;
}

}  // namespace

TestClock::TestClock() {
  pass({});
  sim::Line::use_manual_time(true);
  set_time_source(this);
}

TestClock::~TestClock() {
  set_time_source(nullptr);
  sim::Line::use_manual_time(false);
}

void TestClock::advance(Span span) {
  const std::lock_guard lock(mutex_);
  latest_ += span;
  for (auto& [thread, time] : thread_times_) time = latest_;
}

Span TestClock::elapsed() const {
  const std::lock_guard lock(mutex_);
  return latest_ - start_;
}

Instant TestClock::now() { return pass(time_of_a_reading); }

void TestClock::sleep_for(Span span) {
  sim::settle().unlock();
  pass(std::max(span, Span::zero()));
  std::this_thread::yield();
}

bool TestClock::sleep_unless_stopped(Span span) {
  if (stop_requested()) return false;
  sleep_for(span);
  return true;
}

Wait TestClock::wait_readable(int fd, Span timeout) {
  while (true) {
    const bool simulated = sim::Line::advance(fd, now());
    const Wait result = TimeSource::wait_readable(fd, Span::zero());
    if (result == Wait::readable) pass(time_of_some_input);
    if (result != Wait::timed_out || timeout <= Span::zero()) return result;

    const Span step = simulated ? std::min(timeout, wait_step) : timeout;
    pass(step);
    timeout -= step;
  }
}

Instant TestClock::pass(Span span) {
  const std::lock_guard lock(mutex_);
  Instant& time = thread_times_.try_emplace(this_thread_number(), latest_).first->second;
  time += span;
  latest_ = std::max(latest_, time);
  return time;
}

}  // namespace pv5controller::test

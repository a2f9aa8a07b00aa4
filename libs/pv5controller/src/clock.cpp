#include <poll.h>
#include <pv5controller/clock.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

namespace pv5controller {
namespace {

using std::chrono::steady_clock;

constexpr int no_descriptor = -1;

std::atomic<bool> stopping = false;
thread_local int shields = 0;

// Readable while the program stops. It stays open for as long as any thread may wait on it.
const int stop_event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

constinit TimeSource real_time;
std::atomic<TimeSource*> source = &real_time;

timespec to_timespec(Span span) {
  const auto seconds = duration_cast<std::chrono::seconds>(span);
  return {seconds.count(), std::chrono::nanoseconds(span - seconds).count()};
}

}  // namespace

Instant TimeSource::now() { return steady_clock::now(); }

void TimeSource::sleep_for(Span span) { std::this_thread::sleep_for(span); }

bool TimeSource::sleep_unless_stopped(Span span) {
  return TimeSource::wait_readable(no_descriptor, span) != Wait::stopped;
}

Wait TimeSource::wait_readable(int fd, Span timeout) {
  const auto start = steady_clock::now();
  pollfd watched[] = {{shields == 0 ? stop_event : no_descriptor, POLLIN, 0}, {fd, POLLIN, 0}};
  while (!stop_requested()) {
    const auto left = to_timespec(std::max(timeout - (steady_clock::now() - start), Span::zero()));
    const int ready = ppoll(watched, std::size(watched), &left, nullptr);
    if (ready > 0 && watched[1].revents != 0) return Wait::readable;
    if (ready == 0) return Wait::timed_out;
    if (ready < 0 && errno != EINTR) return Wait::failed;
  }
  return Wait::stopped;
}

Instant now() { return source.load()->now(); }
void sleep_for(Span span) { source.load()->sleep_for(span); }
bool sleep_unless_stopped(Span span) { return source.load()->sleep_unless_stopped(span); }
Wait wait_readable(int fd, Span timeout) { return source.load()->wait_readable(fd, timeout); }

void request_stop() {
  stopping = true;
  eventfd_write(stop_event, 1);
}

bool stop_requested() { return stopping && shields == 0; }

StopShield::StopShield() { ++shields; }
StopShield::~StopShield() { --shields; }

void clear_stop() {
  eventfd_t count = 0;
  eventfd_read(stop_event, &count);
  stopping = false;
}

void set_time_source(TimeSource* replacement) { source = replacement ? replacement : &real_time; }

}  // namespace pv5controller

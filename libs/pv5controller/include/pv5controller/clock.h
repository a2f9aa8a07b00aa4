#pragma once

#include <chrono>

/// The device code's only source of time and waiting, and the stop that ends its waits.
namespace pv5controller {

using Instant = std::chrono::steady_clock::time_point;
using Span = std::chrono::steady_clock::duration;

enum class Wait { readable, timed_out, stopped, failed };

Instant now();

/// Sleeps for the whole span, even while the program stops: for the short pauses of a protocol.
void sleep_for(Span span);

/// Returns false as soon as the program stops: for polls and long waits.
bool sleep_unless_stopped(Span span);

/// Waits until a read of the descriptor would not block, which includes its errors and hang-up.
Wait wait_readable(int fd, Span timeout);

/// Ends every wait above, now and from now on. Safe in a signal handler.
void request_stop();
bool stop_requested();

/// Hides the stop from the thread that holds it, for work that does harm when it is left half done.
class StopShield {
 public:
  StopShield();
  StopShield(const StopShield&) = delete;
  StopShield& operator=(const StopShield&) = delete;
  ~StopShield();
};

/// Takes the stop back, for a process that starts the device code again.
void clear_stop();

/// Where the functions above get their time. This one is the real time.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual Instant now();
  virtual void sleep_for(Span span);
  virtual bool sleep_unless_stopped(Span span);
  virtual Wait wait_readable(int fd, Span timeout);
};

/// Replaces the time source; null brings back the real one. The source must outlive every call
/// that is made through it.
void set_time_source(TimeSource* source);

}  // namespace pv5controller

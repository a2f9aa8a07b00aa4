#pragma once

#include <tansy/trace_level.h>
#include <tansy/unique_fd.h>

#include <cstdint>
#include <string_view>

namespace tansy {

/// The system's log daemon, which gets each line as syslog(3) would give it, but never makes the
/// caller wait: a daemon that reads nothing must not hold the program. Not safe from several
/// threads.
class SystemLog {
 public:
  /// The facility is one of syslog.h's, as LOG_DAEMON.
  explicit SystemLog(int facility) : facility_(facility) {}

  enum class Outcome { sent, dropped, no_daemon };

  /// A line that the daemon cannot take at once is dropped and counted. Before the next line that
  /// it takes, the daemon hears how many it missed.
  Outcome send(TraceLevel level, std::string_view text);

  /// It has dropped lines since it last took one.
  bool full() const { return dropped_ > 0; }

 private:
  Outcome deliver(int priority, std::string_view text);
  bool connect();
  /// 0, or the error of the send.
  int try_send(int priority, std::string_view text);

  int facility_;
  UniqueFd socket_;
  std::uint64_t dropped_ = 0;
};

}  // namespace tansy

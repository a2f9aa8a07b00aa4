#include "system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <tansy/paths.h>
#include <tansy/text.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace tansy {
namespace {

constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int priority_of(TraceLevel level) {
  if (level == TraceLevel::error) return LOG_ERR;
  if (level == TraceLevel::warning) return LOG_WARNING;
  return level == TraceLevel::info ? LOG_INFO : LOG_DEBUG;
}

/// Local time as syslog(3) puts it before the tag, in English whatever the locale.
std::string timestamp() {
  const auto now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, sizeof "Mmm dd hh:mm:ss "> text{};
  std::snprintf(text.data(), text.size(), "%s %2d %02d:%02d:%02d ", months.at(local.tm_mon),
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text.data();
}

/// The daemon has gone, or has come back with a new socket.
bool lost_connection(int error) {
  return error == ECONNREFUSED || error == ENOTCONN || error == ECONNRESET;
}

}  // namespace

SystemLog::Outcome SystemLog::send(TraceLevel level, std::string_view text) {
  if (dropped_ > 0) {
    const auto missed =
        deliver(LOG_WARNING, cat("Lines dropped while the system log was full: ", dropped_));
    if (missed == Outcome::sent) dropped_ = 0;
    if (missed == Outcome::dropped) {
      ++dropped_;
      return missed;
    }
  }
  const auto outcome = deliver(priority_of(level), text);
  if (outcome == Outcome::dropped) ++dropped_;
  return outcome;
}

SystemLog::Outcome SystemLog::deliver(int priority, std::string_view text) {
  if (!socket_ && !connect()) return Outcome::no_daemon;
  const int error = try_send(priority, text);
  if (error == 0) return Outcome::sent;
  if (!lost_connection(error)) return Outcome::dropped;
  if (!connect()) return Outcome::no_daemon;
  return try_send(priority, text) == 0 ? Outcome::sent : Outcome::dropped;
}

bool SystemLog::connect() {
  socket_.reset(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  std::string_view(paths::system_log_socket).copy(address.sun_path, sizeof address.sun_path - 1);
  if (::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return true;
  }
  socket_.reset();
  return false;
}

int SystemLog::try_send(int priority, std::string_view text) {
  const auto datagram = cat('<', facility_ | priority, '>', timestamp(),
                            program_invocation_short_name, '[', ::getpid(), "]: ", text);
  const auto sent =
      ::send(socket_.get(), datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  return sent < 0 ? errno : 0;
}

}  // namespace tansy

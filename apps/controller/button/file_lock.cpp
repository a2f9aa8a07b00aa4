#include "button/file_lock.h"

#include <pv5controller/log/log.h>
#include <tansy/parse.h>
#include <tansy/text.h>
#include <unistd.h>

#include <chrono>

#include "button/files.h"

namespace nusa {
namespace {

constexpr std::int64_t stale_after_ms = 30'000;
constexpr std::int64_t unknown_time = -1;
constexpr mode_t lock_mode = 0644;

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Linking fails when the lock exists, and nobody can see a lock that is half written.
bool try_create_lock(const std::string& path) {
  const std::string staging = tansy::cat(path, ".stage.", ::getpid());
  const std::string content = tansy::cat("{\"pid\":", ::getpid(), ",\"at\":", now_ms(), "}");
  const bool created =
      write_file(staging, content, lock_mode) && ::link(staging.c_str(), path.c_str()) == 0;
  ::unlink(staging.c_str());
  return created;
}

std::int64_t read_lock_time(const std::string& path) {
  const std::string content = read_file(path).value_or("");
  const auto colon = content.find(':', content.find("\"at\""));
  std::int64_t time = 0;
  const bool readable =
      colon != std::string::npos && tansy::try_parse_prefix(content.substr(colon + 1), &time);
  return readable ? time : unknown_time;
}

}  // namespace

FileLock::FileLock(std::string target)
    : target_(std::move(target)),
      path_(target_ + ".lock"),
      held_(try_create_lock(path_) || reclaim()) {}

FileLock::~FileLock() {
  if (held_) ::unlink(path_.c_str());
}

bool FileLock::reclaim() const {
  const std::int64_t taken = read_lock_time(path_);
  if (taken != unknown_time && taken >= now_ms() - stale_after_ms) return false;
  // Another program may have reclaimed it just now.
  if (read_lock_time(path_) != taken) return false;
  ::unlink(path_.c_str());
  if (!try_create_lock(path_)) return false;
  log_warning("Reclaimed stale lock on " + target_);
  return true;
}

}  // namespace nusa

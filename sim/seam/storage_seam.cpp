#include <fcntl.h>
#include <sim/storage_seam.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace sim::storage_seam {
namespace {

// A replacement syncs its directory on the thread that renamed the file over the old one.
thread_local bool next_directory_sync_fails = false;

bool is_set(Step step, const char* path) {
  const auto fault = fault_file(step, std::filesystem::path(path).filename());
  return ::access(fault.c_str(), F_OK) == 0;
}

bool is_directory(int fd) {
  struct stat status;
  return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

int fail() {
  errno = EIO;
  return -1;
}

}  // namespace
}  // namespace sim::storage_seam

using namespace sim::storage_seam;

extern "C" int rename(const char* from, const char* to) noexcept {
  if (is_set(Step::rename, to)) return fail();
  const int result = ::renameat(AT_FDCWD, from, AT_FDCWD, to);
  next_directory_sync_fails = result == 0 && is_set(Step::directory_sync, to);
  return result;
}

extern "C" int fsync(int fd) {
  if (next_directory_sync_fails && is_directory(fd)) {
    next_directory_sync_fails = false;
    return fail();
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

#include "button/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tansy/files.h>
#include <tansy/unique_fd.h>

#include <filesystem>
#include <fstream>

namespace nusa {

std::optional<std::string> read_file(const std::string& path) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return tansy::slurp(file);
}

mode_t mode_of(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & ACCESSPERMS : DEFFILEMODE;
}

bool write_file(const std::string& path, std::string_view content, mode_t mode) {
  const tansy::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  return file && ::write(file.get(), content.data(), content.size()) == std::ssize(content) &&
         ::fsync(file.get()) == 0;
}

}  // namespace nusa

#pragma once

#include <pylon/types.h>
#include <tansy/uri.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

/// A new directory, removed with all it holds. Its name is short enough for socket files.
class TempDirectory {
 public:
  TempDirectory() {
    if (!::mkdtemp(path_.data())) throw std::system_error(errno, std::generic_category());
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
    return std::filesystem::path(path_) / name;
  }

  /// The ipc endpoint of the socket file with that name.
  [[nodiscard]] pylon::Endpoint endpoint(const std::string& name) const {
    return tansy::make_uri("ipc://" + (*this / name).string());
  }

 private:
  std::string path_ = "/tmp/pv5-XXXXXX";
};

}  // namespace test_support

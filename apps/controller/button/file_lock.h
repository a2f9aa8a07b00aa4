#pragma once

#include <string>

namespace nusa {

/// The right to change a file, among the programs that follow the same protocol: "<file>.lock"
/// names its holder and the time it was taken, and is stale after 30 seconds.
class FileLock {
 public:
  /// Takes the lock if it is free or stale. It never waits.
  explicit FileLock(std::string target);
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  [[nodiscard]] bool held() const { return held_; }
  [[nodiscard]] const std::string& target() const { return target_; }

 private:
  [[nodiscard]] bool reclaim() const;

  std::string target_;
  std::string path_;
  bool held_;
};

}  // namespace nusa

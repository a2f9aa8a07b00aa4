#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace pylon::pylon_internal {

/// A fresh name for a hidden file. It neither creates nor removes the file.
class TemporaryPath {
 public:
  /// In the system's temporary directory.
  TemporaryPath();

  /// Beside the destination and named after it. Throws Exception when that is relative or hidden.
  explicit TemporaryPath(const std::filesystem::path& destination);

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// The bytes of an upload: in memory while they are few, and beyond that in a file that lives as
/// long as the buffer. Throws Exception when the file cannot be written or read back.
class TransferBuffer {
 public:
  static constexpr std::size_t memory_limit = 10 * 1024 * 1024;

  explicit TransferBuffer(const TemporaryPath& file);
  TransferBuffer(const TransferBuffer&) = delete;
  TransferBuffer& operator=(const TransferBuffer&) = delete;
  ~TransferBuffer();

  void append(std::string_view data);

  /// Takes out everything that was appended.
  [[nodiscard]] std::string read();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  void flush();

  std::filesystem::path path_;
  std::string data_;
  std::size_t flushed_size_ = 0;
};

}  // namespace pylon::pylon_internal

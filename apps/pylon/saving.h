#pragma once

#include <pylon/reply.h>

#include <filesystem>
#include <fstream>

// The path after "--save" names a file, or a directory in which the reply chooses the file's name.
// Whatever the reply says, nothing is written outside that directory. A device or a pipe is
// written to and never replaced.
namespace tool {

/// Saves a reply's body, power-safe. Throws when it cannot.
void save_body(const pylon::Reply& reply, const std::filesystem::path& save);

/// Takes a body as it arrives, and leaves an earlier file alone until `keep` is called.
class Download {
 public:
  explicit Download(const std::filesystem::path& save);
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;
  ~Download();

  /// Has failed when the file could not be opened or written.
  [[nodiscard]] std::ofstream& stream() { return stream_; }

  /// Moves what was written into place, once the stream is closed. False when that fails.
  [[nodiscard]] bool keep(const pylon::Reply& reply);

 private:
  std::filesystem::path save_;
  /// Empty while writing straight to a device or a pipe.
  std::filesystem::path temporary_;
  std::ofstream stream_;
};

}  // namespace tool

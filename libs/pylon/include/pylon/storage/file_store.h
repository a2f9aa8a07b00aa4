#pragma once

#include <pylon/storage/purge_policy.h>
#include <tansy/files.h>
#include <tansy/provider.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace pylon {

/// One document in one file. Like every store, it leaves the locking to its caller.
class FileStore {
 public:
  /// Throws Exception for an empty path, a directory or a null provider.
  FileStore(std::filesystem::path path, std::shared_ptr<tansy::Provider> provider);

  /// Nothing when there is no file. Throws Exception when there is one that cannot be read.
  [[nodiscard]] std::optional<std::string> read(std::int64_t revision = 0) const;

  /// Makes the missing directories and replaces the file in a way that survives a power loss.
  /// When it throws, the file keeps its old content, unless only the final sync failed.
  void write(const std::string& text) { stage(text).commit(); }

  /// Does all of a write but the rename that puts the text in place, which is the commit of what
  /// it gives. Throws as a write does, with the file untouched.
  [[nodiscard]] tansy::FileReplacement stage(const std::string& text);

  [[nodiscard]] bool exists(std::int64_t revision = 0) const;

  /// Removes the file in a way that survives a power loss. A missing file is no failure.
  void erase(PurgePolicy policy = PurgePolicy::AllRevisions);

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] const std::shared_ptr<tansy::Provider>& provider() const { return provider_; }

 private:
  std::filesystem::path path_;
  std::shared_ptr<tansy::Provider> provider_;
};

}  // namespace pylon

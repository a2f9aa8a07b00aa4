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
  /// When it throws, the file keeps its old content.
  void write(const std::string& text) { commit(stage(text)); }

  /// Does all of a write but the rename that puts the text in place. Throws as a write does.
  [[nodiscard]] tansy::FileReplacement stage(const std::string& text);

  /// Puts a staged text in place. When it throws, the file keeps its old content. A sync of the
  /// directory that fails after the rename is logged as an error and not thrown, since the file
  /// then holds the new text.
  void commit(tansy::FileReplacement staged);

  [[nodiscard]] bool exists(std::int64_t revision = 0) const;

  /// Removes the file in a way that survives a power loss. A missing file is no failure, and a
  /// sync that fails after the removal is logged as a write's is.
  void erase(PurgePolicy policy = PurgePolicy::AllRevisions);

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] const std::shared_ptr<tansy::Provider>& provider() const { return provider_; }

 private:
  void log_unsynced(const tansy::DirectorySyncError& error) const;

  std::filesystem::path path_;
  std::shared_ptr<tansy::Provider> provider_;
};

}  // namespace pylon

#pragma once

#include <pylon/storage/file_store.h>
#include <schema/Network.pb.h>

#include <mutex>
#include <optional>
#include <string>

namespace nusa {

/// Clears the readings that change with every status poll, in each module that has a status.
void mask_ext_status(ModsConfigured& tree);

/// The store of the configured tree. It serves the whole tree from memory but keeps the modules'
/// readings out of the file, so that the status poll does not wear the flash out.
class StatusMaskedFileStore : private pylon::FileStore {
 public:
  StatusMaskedFileStore(std::filesystem::path path, std::shared_ptr<tansy::Provider> provider);

  [[nodiscard]] std::optional<std::string> read(std::int64_t revision = 0) const;
  [[nodiscard]] bool exists(std::int64_t revision = 0) const;

  /// Writes the file only when its masked text changes. When that throws, nothing has changed.
  void write(const std::string& text);
  void erase(pylon::PurgePolicy policy = pylon::PurgePolicy::AllRevisions);

  /// A tree's text, JSON or binary, without the readings; any other text as it is.
  [[nodiscard]] static std::string mask(const std::string& text);

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> written_text_;
  std::optional<std::string> live_text_;
};

}  // namespace nusa

#pragma once

#include <pylon/storage/file_store.h>
#include <pylon/storage/memory_store.h>

namespace pylon {

/// A FileStore that reads its file once and serves every later read from memory.
/// It fails as a FileStore does, and a failed write or erase leaves the previous document.
class CachedFileStore {
 public:
  CachedFileStore(const std::filesystem::path& path,
                  const std::shared_ptr<tansy::Provider>& provider);

  [[nodiscard]] std::optional<std::string> read(std::int64_t revision = 0) const;
  void write(std::string text);
  [[nodiscard]] bool exists(std::int64_t revision = 0) const;
  void erase(PurgePolicy policy = PurgePolicy::AllRevisions);

 private:
  FileStore file_;
  MemoryStore memory_;
};

}  // namespace pylon

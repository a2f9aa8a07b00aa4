#include <pylon/storage/cached_file_store.h>

#include <utility>

namespace pylon {

CachedFileStore::CachedFileStore(const std::filesystem::path& path,
                                 const std::shared_ptr<tansy::Provider>& provider)
    : file_(path, provider), memory_(path, provider, file_.read()) {}

std::optional<std::string> CachedFileStore::read(std::int64_t revision) const {
  return memory_.read(revision);
}

// The file changes first and the memory cannot fail, so there is never anything to roll back.
void CachedFileStore::write(std::string text) {
  file_.write(text);
  memory_.write(std::move(text));
}

bool CachedFileStore::exists(std::int64_t revision) const { return memory_.exists(revision); }

void CachedFileStore::erase(PurgePolicy policy) {
  file_.erase(policy);
  memory_.erase(policy);
}

}  // namespace pylon

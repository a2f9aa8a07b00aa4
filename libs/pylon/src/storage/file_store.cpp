#include <pylon/exceptions.h>
#include <pylon/formats.h>
#include <pylon/storage/file_store.h>
#include <sys/stat.h>
#include <tansy/files.h>
#include <tansy/log.h>

#include <fstream>
#include <utility>

#include "streams.h"

namespace pylon {
namespace {

constexpr mode_t owner_only = S_IRUSR | S_IWUSR;

}  // namespace

FileStore::FileStore(std::filesystem::path path, std::shared_ptr<tansy::Provider> provider)
    : path_(std::move(path)), provider_(std::move(provider)) {
  if (path_.empty() || std::filesystem::is_directory(path_)) {
    throw Exception(
        tansy::trace_error(provider_, tansy::here(), "file store; invalid path: ", path_.string()));
  }
  if (!provider_) throw Exception("file store; null provider, path: " + path_.string());
}

std::optional<std::string> FileStore::read(std::int64_t revision) const {
  if (!exists(revision)) return std::nullopt;
  // An empty text in place of an unreadable one would pass for a document of default values.
  std::ifstream file(path_, std::ios::binary);
  auto text = pylon_internal::read_to_end(file);
  if (!text) {
    throw Exception(
        tansy::trace_error(provider_, tansy::here(), "file store; cannot read: ", path_.string()));
  }
  return text;
}

tansy::FileReplacement FileStore::stage(const std::string& text) {
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path());
  const bool is_secret = pylon_internal::hidden_payload(path_.string());
  return {path_.string(), text, is_secret ? std::optional(owner_only) : std::nullopt};
}

void FileStore::commit(tansy::FileReplacement staged) {
  try {
    staged.commit();
  } catch (const tansy::DirectorySyncError& error) {
    log_unsynced(error);
  }
}

bool FileStore::exists(std::int64_t /*revision*/) const { return std::filesystem::exists(path_); }

void FileStore::erase(PurgePolicy /*policy*/) {
  try {
    tansy::powersafe_remove(path_.string());
  } catch (const tansy::DirectorySyncError& error) {
    log_unsynced(error);
  }
}

// Reading the file gives the change from now on, so refusing it would tell the caller a lie.
void FileStore::log_unsynced(const tansy::DirectorySyncError& error) const {
  tansy::log_error(provider_, tansy::here(), "file store; ", error.what(),
                   "; the change is made but a power loss may undo it");
}

}  // namespace pylon

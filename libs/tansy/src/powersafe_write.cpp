#include <fcntl.h>
#include <sys/stat.h>
#include <tansy/files.h>
#include <tansy/text.h>
#include <tansy/unique_fd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace tansy {
namespace {

void check(bool succeeded) {
  if (!succeeded) throw std::system_error(errno ? errno : EIO, std::generic_category());
}

std::optional<mode_t> mode_of(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_mode & ALLPERMS;
}

void write_synced(const std::string& path, const std::function<void(std::ostream&)>& writer,
                  std::optional<mode_t> mode) {
  // A leftover of an interrupted write may have a wider mode, or be a link to some other file.
  ::unlink(path.c_str());
  const mode_t while_writing = mode ? S_IRUSR | S_IWUSR : DEFFILEMODE;
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, while_writing));
  check(bool(file));

  std::ofstream stream(path, std::ios::binary | std::ios::in);
  check(stream.is_open());
  errno = 0;
  writer(stream);
  stream.close();
  check(!stream.fail());

  if (mode) check(::fchmod(file.get(), *mode) == 0);
  check(::fsync(file.get()) == 0);
  check(::close(file.release()) == 0);
}

UniqueFd open_directory_of(const std::string& path) {
  const auto parent = std::filesystem::absolute(path).parent_path();
  UniqueFd directory(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  check(bool(directory));
  return directory;
}

void copy(std::istream& from, std::ostream& to) {
  std::array<char, 4096> piece;
  while (from && to) {
    from.read(piece.data(), piece.size());
    to.write(piece.data(), from.gcount());
  }
  if (to && (from.bad() || !from.eof())) throw std::runtime_error("cannot read the new content");
}

std::string temporary_of(const std::string& path) { return path + '~'; }

std::string failure_text(std::string_view action, const std::string& path,
                         const std::exception& error) {
  return cat("Error ", action, ": ", path, "; ", error.what());
}

[[noreturn]] void fail_writing(const std::string& path, const std::exception& error) {
  ::unlink(temporary_of(path).c_str());
  throw std::runtime_error(failure_text("writing", path, error));
}

// The change is made by then, so a sync that fails is told apart from a change that did not happen.
template <typename Sync>
void sync_directory(std::string_view action, const std::string& path, const Sync& sync) {
  try {
    check(sync() == 0);
  } catch (const std::system_error& error) {
    throw DirectorySyncError(failure_text(action, path, error));
  }
}

}  // namespace

FileReplacement::FileReplacement(std::string path, const std::function<void(std::ostream&)>& writer,
                                 std::optional<mode_t> mode)
    : path_(std::move(path)) {
  try {
    directory_ = open_directory_of(path_);
    write_synced(temporary_of(path_), writer, mode ? mode : mode_of(path_));
  } catch (const std::exception& error) {
    fail_writing(path_, error);
  }
}

FileReplacement::FileReplacement(std::string path, std::string_view content,
                                 std::optional<mode_t> mode)
    : FileReplacement(
          std::move(path), [&](std::ostream& file) { file << content; }, mode) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : path_(std::move(other.path_)),
      directory_(std::move(other.directory_)),
      pending_(std::exchange(other.pending_, false)) {}

FileReplacement::~FileReplacement() {
  if (pending_) ::unlink(temporary_of(path_).c_str());
}

void FileReplacement::commit() {
  pending_ = false;
  try {
    check(::rename(temporary_of(path_).c_str(), path_.c_str()) == 0);
  } catch (const std::exception& error) {
    fail_writing(path_, error);
  }
  sync_directory("writing", path_, [&] { return ::fsync(directory_.get()); });
}

void powersafe_write(const std::string& path, const std::function<void(std::ostream&)>& writer,
                     std::optional<mode_t> mode) {
  FileReplacement(path, writer, mode).commit();
}

void powersafe_write(const std::string& path, std::istream& content, std::optional<mode_t> mode) {
  const auto writer = [&](std::ostream& file) { copy(content, file); };
  powersafe_write(path, writer, mode);
}

void powersafe_write(const std::string& path, std::string_view content,
                     std::optional<mode_t> mode) {
  FileReplacement(path, content, mode).commit();
}

void powersafe_remove(const std::string& path) {
  if (!std::filesystem::remove(path)) return;
  sync_directory("removing", path, [&] { return ::fsync(open_directory_of(path).get()); });
}

}  // namespace tansy

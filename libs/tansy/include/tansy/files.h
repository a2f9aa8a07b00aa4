#pragma once

#include <sys/types.h>
#include <tansy/unique_fd.h>

#include <cstdint>
#include <functional>
#include <ios>
#include <iosfwd>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tansy {

/// The rest of the stream.
std::string slurp(std::istream& stream);

/// The same bytes as text, and back.
std::string slurp(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> slurp_bytes(std::string_view text);

/// At most `limit` bytes of the stream.
std::vector<std::uint8_t> slurp_bytes(std::istream& stream, std::size_t limit);

/// The whole file, as std::string or std::vector<std::uint8_t>; empty when it cannot be opened.
template <typename Content = std::string>
Content slurp_file(const std::string& path, std::ios::openmode mode = std::ios::binary);

/// The last component of the path, cut before its last dot.
std::string filename_without_extension(std::string_view path);

/// A file was replaced or removed, but the sync of its directory that makes the change outlast a
/// power loss failed: until the next sync of that directory a power loss may undo it.
class DirectorySyncError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The new content of a file, written and synced beside it as "<path>~", that replaces the file
/// only when it is committed. Dropped before that, it is removed and the file stays as it was.
///
/// Both steps throw std::runtime_error "Error writing: <path>; <reason>".
class FileReplacement {
 public:
  /// Without a mode an existing file keeps its own. When it throws, the file is untouched.
  FileReplacement(std::string path, const std::function<void(std::ostream&)>& writer,
                  std::optional<mode_t> mode = std::nullopt);
  FileReplacement(std::string path, std::string_view content,
                  std::optional<mode_t> mode = std::nullopt);
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  ~FileReplacement();

  /// Renames it over the file and syncs the directory. When it throws, the old file is whole,
  /// unless only that final sync failed: that throws DirectorySyncError, with the file replaced.
  void commit();

 private:
  std::string path_;
  UniqueFd directory_;
  bool pending_ = true;
};

/// Replaces a file so that after a power loss it holds either the old or the new content: a
/// FileReplacement that is committed at once.
void powersafe_write(const std::string& path, const std::function<void(std::ostream&)>& writer,
                     std::optional<mode_t> mode = std::nullopt);
void powersafe_write(const std::string& path, std::istream& content,
                     std::optional<mode_t> mode = std::nullopt);
void powersafe_write(const std::string& path, std::string_view content,
                     std::optional<mode_t> mode = std::nullopt);

/// Removes a file so that it stays removed after a power loss: the directory is synced once the
/// file is gone. A missing file is no failure. A removal that fails throws std::system_error, and
/// a sync that fails after it DirectorySyncError "Error removing: <path>; <reason>".
void powersafe_remove(const std::string& path);

}  // namespace tansy

// Files that other programs own too.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace nusa {

/// None when the file cannot be opened.
[[nodiscard]] std::optional<std::string> read_file(const std::string& path);

/// The permission bits of a file; those of an ordinary new one when it is missing.
[[nodiscard]] mode_t mode_of(const std::string& path);

/// Writes and syncs a file in place, which needs no right to its directory and keeps its owner.
/// The mode is for a file that has to be created.
[[nodiscard]] bool write_file(const std::string& path, std::string_view content,
                              mode_t mode = 0666);

}  // namespace nusa

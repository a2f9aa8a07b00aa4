// Where each program of the platform keeps its files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

enum class DirsModule { pv5, quvbus, ssh, Other };
enum class DirsSection { Configuration, Runtime, Persistent };

namespace fileops {

/// The enumerator's name. That of a module is also the name of its directories.
[[nodiscard]] std::string_view name_of(DirsModule module);
[[nodiscard]] std::string_view name_of(DirsSection section);

/// Joins two paths. Unlike `operator/`, an absolute second path goes below the first.
[[nodiscard]] std::filesystem::path append(const std::filesystem::path& first,
                                           const std::filesystem::path& second);

namespace fileops_internal {

/// The base that QPATH_OVERRIDE_ETC, _RUN or _VAR gives a section now, if the variable is set.
[[nodiscard]] std::optional<std::filesystem::path> override_path(DirsSection section);

/// The module's directory below the section's base or its override.
[[nodiscard]] std::filesystem::path directory_of(DirsModule module, DirsSection section);

/// `directory_of` as the environment had it at the first call.
template <DirsModule module, DirsSection section>
[[nodiscard]] std::filesystem::path FS_DIRS_BASE() {
  static const std::filesystem::path directory = directory_of(module, section);
  return directory;
}

/// A name in that directory; the directory itself for an empty or null name.
template <DirsModule module, DirsSection section>
[[nodiscard]] std::filesystem::path FS_DIRSX(const std::string& name) {
  return append(FS_DIRS_BASE<module, section>(), name);
}

template <DirsModule module, DirsSection section>
[[nodiscard]] std::filesystem::path FS_DIRSX(const char* name) {
  return FS_DIRSX<module, section>(std::string(name != nullptr ? name : ""));
}

}  // namespace fileops_internal

/// A file in the controller's persistent data directory.
[[nodiscard]] inline std::filesystem::path data_file(const std::string& name) {
  return fileops_internal::FS_DIRSX<DirsModule::pv5, DirsSection::Persistent>(name);
}

/// A file in the controller's configuration directory.
[[nodiscard]] inline std::filesystem::path configuration_file(const std::string& name) {
  return fileops_internal::FS_DIRSX<DirsModule::pv5, DirsSection::Configuration>(name);
}

}  // namespace fileops

#include <pv5controller/util/directories.h>
#include <pv5controller/util/strformat.h>
#include <tansy/paths.h>

#include <array>
#include <cstdlib>

namespace fileops {
namespace {

using std::filesystem::path;

struct Section {
  std::string_view name;
  const char* base;
  const char* override_key;
};

constexpr std::array module_names = {"pv5", "quvbus", "ssh", "Other"};

constexpr std::array<Section, 3> sections = {{
    {"Configuration", tansy::paths::config_base_dir, "ETC"},
    {"Runtime", tansy::paths::run_dir, "RUN"},
    {"Persistent", tansy::paths::state_base_dir, "VAR"},
}};

const Section& entry_of(DirsSection section) {
  return sections.at(static_cast<std::size_t>(section));
}

}  // namespace

std::string_view name_of(DirsModule module) {
  return module_names.at(static_cast<std::size_t>(module));
}

std::string_view name_of(DirsSection section) { return entry_of(section).name; }

path append(const path& first, const path& second) {
  if (second.empty()) return first;
  return second.is_absolute() ? path(first.native() + second.native()) : first / second;
}

namespace fileops_internal {

std::optional<path> override_path(DirsSection section) {
  const auto name = pv5controller::strformat("QPATH_OVERRIDE_%1%", entry_of(section).override_key);
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<path>(value) : std::nullopt;
}

path directory_of(DirsModule module, DirsSection section) {
  return append(override_path(section).value_or(entry_of(section).base), name_of(module));
}

}  // namespace fileops_internal
}  // namespace fileops

#pragma once

#include <pylon/format.pb.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>

namespace nusa {

/// Moves a file that failed to load aside, under its name and the local time. Throws when it
/// cannot.
void backup_resource_file(const std::exception& error, const std::filesystem::path& file);

/// Logs and throws std::runtime_error.
[[noreturn]] void fail_unexpectedly(const std::string& name);

/// Makes the resource of that file name, stored as JSON. A file that does not load is moved aside
/// and replaced by the default; a failure of that is thrown.
template <typename Resource, typename... OnChange>
[[nodiscard]] std::shared_ptr<Resource> load_resource(const std::string& name,
                                                      const OnChange&... on_change) {
  std::shared_ptr<Resource> resource;
  try {
    resource = std::make_shared<Resource>(name, on_change...);
  } catch (const std::exception& error) {
    backup_resource_file(error, Resource::path_of(name));
    resource = std::make_shared<Resource>(name, on_change...);
  } catch (...) {
    fail_unexpectedly(name);
  }
  resource->set_underlying_format(pylon::Json);
  return resource;
}

}  // namespace nusa

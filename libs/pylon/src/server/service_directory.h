#pragma once

#include <pylon/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace pylon::pylon_internal {

/// Where the broker sends a request, and the path that it gets there.
struct Target {
  Endpoint endpoint;
  std::string path;
};

/// Finds the service that owns a path, by the entries of the run directory.
struct ServiceDirectory {
  /// Nothing for a path without a segment. Throws when the directory cannot be examined.
  [[nodiscard]] std::optional<Target> resolve(const std::string& path) const;

  std::filesystem::path run_directory;
  /// The broker's own endpoints, to which it never forwards.
  Endpoints fronts;
  /// Takes what no service takes.
  Endpoint inner_server;
};

}  // namespace pylon::pylon_internal

#include "server/service_directory.h"

#include <tansy/parse.h>
#include <tansy/paths.h>
#include <tansy/text.h>
#include <tansy/uri.h>

#include <algorithm>
#include <cstdint>

namespace pylon::pylon_internal {
namespace {

// Anything else would lead out of the run directory, or back to the broker under another spelling.
bool is_entry_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos;
}

}  // namespace

std::optional<Target> ServiceDirectory::resolve(const std::string& path) const {
  const auto segments = tansy::split(path, "/", /*keep_empty=*/false, /*trim=*/true);
  if (segments.empty()) return std::nullopt;
  auto directory = run_directory / segments.front();
  if (!is_entry_name(segments.front()) || !std::filesystem::exists(directory)) {
    return Target{inner_server, path};
  }
  auto rest = segments.begin() + 1;
  if (std::uint32_t instance = 0; rest != segments.end() && tansy::try_parse(*rest, &instance)) {
    directory /= std::to_string(instance);
    ++rest;
  }
  const auto service = "ipc://" + (directory / tansy::paths::service_socket_name).string();
  const bool is_broker = std::ranges::any_of(
      fronts, [&](const Endpoint& front) { return front->to_string() == service; });
  return Target{is_broker ? inner_server : tansy::make_uri(service),
                "/" + tansy::join(std::vector(rest, segments.end()), "/")};
}

}  // namespace pylon::pylon_internal

#include "endpoints.h"

#include <pylon/defaults.h>
#include <pylon/socket_file.h>
#include <tansy/dictionary.h>
#include <tansy/paths.h>
#include <tansy/text.h>
#include <tansy/uri.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tool {
namespace {

namespace fs = std::filesystem;
namespace paths = tansy::paths;

constexpr std::array transports = {"ipc", "tcp", "inproc", "epgm", "pgm"};
constexpr std::string_view instance_separator = "@";

// The one service whose directory is not named after it.
constexpr std::string_view system_service = "syscontrol";
constexpr std::string_view system_directory = "system";

std::string ipc_address(const fs::path& socket) {
  return tansy::cat(pylon::ipc_prefix, socket.native());
}

pylon::Endpoint relay_uri(std::string_view socket_name) {
  return parse_endpoint(ipc_address(relay_directory() / socket_name));
}

fs::path service_socket(const std::string& name) {
  const auto bare = tansy::trim_suffix(tansy::trim_suffix(name, ".service"), ".fcgi");
  auto parts = tansy::split(tansy::replace(system_service, system_directory, bare),
                            instance_separator, /*keep_empty=*/false, /*trim=*/true);
  parts.insert(parts.begin(), paths::run_dir);
  parts.emplace_back(paths::service_socket_name);
  return tansy::join(parts, "/");
}

}  // namespace

bool relay_exists() { return fs::exists(fs::path(paths::relay_dir) / paths::service_socket_name); }

fs::path relay_directory() {
  if (!relay_exists()) throw std::runtime_error("no relay found");
  return paths::relay_dir;
}

pylon::Endpoint relay_url_uri() { return relay_uri(paths::service_socket_name); }

pylon::Endpoint relay_pub_uri() { return relay_uri(paths::relay_pub_socket_name); }

pylon::Endpoint relay_sub_uri() { return relay_uri(paths::relay_sub_socket_name); }

std::shared_ptr<tansy::Dictionary> make_settings() {
  auto settings = tansy::make_dictionary();
  if (relay_exists()) {
    settings->set(pylon::relay_url(), relay_url_uri()->to_string());
    settings->set(pylon::relay_pub(), relay_pub_uri()->to_string());
    settings->set(pylon::relay_sub(), relay_sub_uri()->to_string());
  }
  return settings;
}

std::string resolve_endpoint(const std::string& value) {
  const auto begins_value = [&](const char* transport) { return value.starts_with(transport); };
  if (std::ranges::any_of(transports, begins_value)) return value;
  return ipc_address(value.starts_with('/') ? fs::path(value) : service_socket(value));
}

std::string service_name(const fs::path& directory) {
  if (directory == system_directory) return std::string(system_service);
  return tansy::replace("/", instance_separator, directory.native());
}

pylon::Endpoint parse_endpoint(const std::string& text) {
  // make_uri also takes a relative reference, and turns what does not parse into a file's URI.
  auto uri = tansy::make_uri(text);
  if (!uri || uri->scheme().empty() || uri->to_string() != text) {
    throw std::runtime_error("invalid endpoint: " + text);
  }
  return uri;
}

}  // namespace tool

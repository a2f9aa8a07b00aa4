#pragma once

#include <pylon/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tool {

/// Whether there is a file of any kind where the relay daemon has its request socket. Throws
/// std::filesystem::filesystem_error when that cannot be told.
bool relay_exists();

/// Each throws std::runtime_error when there is no relay.
std::filesystem::path relay_directory();
pylon::Endpoint relay_url_uri();
pylon::Endpoint relay_pub_uri();
pylon::Endpoint relay_sub_uri();

/// The messaging settings: the relay's three endpoints, or nothing without a relay.
std::shared_ptr<tansy::Dictionary> make_settings();

/// The endpoint that a user means by an endpoint, by the absolute path of a socket, or by a
/// service's name such as "pv5", "pv5.service" or "web@ui".
std::string resolve_endpoint(const std::string& value);

/// The name that resolves to the socket in this directory, given relative to the run directory.
std::string service_name(const std::filesystem::path& directory);

/// Never null. Throws std::runtime_error unless the text is a URI with a scheme.
pylon::Endpoint parse_endpoint(const std::string& text);

}  // namespace tool

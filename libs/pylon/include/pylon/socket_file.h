#pragma once

#include <pylon/types.h>

#include <filesystem>
#include <string_view>

// The files behind ipc endpoints. The try_ functions return false for an endpoint that has no
// file, and false after a warning when the system refuses; the socket works either way.
namespace pylon {

/// What stands before the file name in an ipc endpoint.
inline constexpr std::string_view ipc_prefix = "ipc://";

/// The group whose processes may connect to our sockets.
inline constexpr std::string_view socket_group = "quorvintex";

/// Sets the mode 0775, so that the other users of the file's group can connect.
bool try_modify_socket_permissions(const Endpoint& endpoint);

/// Hands the file to the named group.
bool try_modify_socket_group(const Endpoint& endpoint, std::string_view group);

/// Removes the file. A file that is already gone counts as removed.
bool try_cleanup_socket_file(const Endpoint& endpoint);

namespace pylon_internal {

/// The file of an ipc or file endpoint; empty for an abstract or wildcard name, for any other
/// scheme and for null.
std::filesystem::path socket_file_path(const Endpoint& endpoint);

}  // namespace pylon_internal
}  // namespace pylon

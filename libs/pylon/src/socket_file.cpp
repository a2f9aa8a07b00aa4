#include <grp.h>
#include <pylon/socket_file.h>
#include <tansy/log.h>
#include <tansy/uri.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace pylon {
namespace {

namespace fs = std::filesystem;

constexpr auto socket_mode = fs::perms::all & ~fs::perms::others_write;
constexpr auto unchanged_owner = static_cast<uid_t>(-1);

std::size_t group_buffer_size() {
  constexpr std::size_t fallback = 1024;
  const auto suggested = ::sysconf(_SC_GETGR_R_SIZE_MAX);
  return suggested > 0 ? static_cast<std::size_t>(suggested) : fallback;
}

}  // namespace

fs::path pylon_internal::socket_file_path(const Endpoint& endpoint) {
  if (!endpoint) return {};
  const auto text = endpoint->to_string();
  if (!text.starts_with(ipc_prefix)) {
    return endpoint->scheme() == "file" ? fs::path(endpoint->file_path()) : fs::path();
  }
  // ZeroMQ binds this text as it stands, so it is not decoded or split like a URI.
  const auto name = text.substr(ipc_prefix.size());
  return name.starts_with('@') || name == "*" ? fs::path() : fs::path(name);
}

bool try_modify_socket_permissions(const Endpoint& endpoint) {
  const auto file = pylon_internal::socket_file_path(endpoint);
  if (file.empty()) return false;
  std::error_code error;
  fs::permissions(file, socket_mode, error);
  if (error)
    tansy::log_warn(tansy::here(), "failed to adjust permissions on ", file.native(), "; ",
                    error.message());
  return !error;
}

bool try_modify_socket_group(const Endpoint& endpoint, std::string_view group) {
  const auto file = pylon_internal::socket_file_path(endpoint);
  if (file.empty()) return false;

  ::group entry{};
  ::group* found = nullptr;
  std::vector<char> buffer(group_buffer_size());
  if (::getgrnam_r(std::string(group).c_str(), &entry, buffer.data(), buffer.size(), &found) != 0) {
    return false;
  }
  if (found && ::chown(file.c_str(), unchanged_owner, found->gr_gid) == 0) return true;

  const auto reason = found ? "chown failed with: " + std::generic_category().message(errno)
                            : "group does not exist";
  tansy::log_warn(tansy::here(), "failed to set group for ", file.native(), "; ", reason);
  return false;
}

bool try_cleanup_socket_file(const Endpoint& endpoint) {
  const auto file = pylon_internal::socket_file_path(endpoint);
  if (file.empty()) return false;
  tansy::log_debug(tansy::here(), "try to remove ", file.native());
  std::error_code error;
  fs::remove(file, error);
  if (error)
    tansy::log_warn(tansy::here(), "failed to remove ", file.native(), "; ", error.message());
  return !error;
}

}  // namespace pylon

#include <pv5controller/log/log.h>
#include <pv5controller/ports/comm_port_ops.h>
#include <schema/Network.pb.h>
#include <tansy/paths.h>
#include <tansy/text.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

namespace pv5controller {
namespace {

using nusa::LogDestination;

constexpr int usb_device_limit = 127;
constexpr std::size_t sign_port_count = 2;

bool is_present(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::vector<std::string> present_devices() {
  std::vector<std::string> paths;
  for (int number = 0; number < usb_device_limit; ++number) {
    std::string path = tansy::cat(tansy::paths::usb_port_prefix, number);
    if (is_present(path)) paths.push_back(std::move(path));
  }
  return paths;
}

std::span<comm_option> usb_ports(std::vector<comm_option>& ports) {
  return std::span(ports).subspan(std::min(sign_port_count, ports.size()));
}

std::optional<std::string> designation_of(const std::string& path) {
  try {
    return find_usb_port_num(path);
  } catch (const std::runtime_error& error) {
    nusa::log_error(tansy::cat("failed to identify ", path, ": ", error.what()),
                    LogDestination::file);
    return std::nullopt;
  }
}

/// Re-opens the port on `path`. After a failure `errno` says why.
bool bind_port(comm_option& port, const std::string& path) {
  close_port(port);
  port.set_fs_location(path);
  // A modem that was unplugged meanwhile has forgotten its destination.
  port.set_current_dest_addr(unknown_destination);
  port.timer.clear();
  port.set_fd(open_serial_device(path));
  if (port.get_fd() < 0) return false;
  initPort(port.get_fd(), B19200, 0, 1, true);
  return true;
}

bool bind_and_log(comm_option& port, const std::string& path) {
  if (!bind_port(port, path)) {
    nusa::log_error(tansy::cat("failed to open ", path, ": errno=", std::strerror(errno)),
                    LogDestination::file);
    return false;
  }
  nusa::log_info(tansy::cat("usb port opened at ", path, " with fd ", port.get_fd()),
                 LogDestination::file);
  return true;
}

// Without a designation the device name is all there is to go by.
bool belongs_to(const comm_option& port, const std::string& path) {
  if (port.get_port_num().empty()) return path == port.get_fs_location();
  return designation_of(path) == port.get_port_num();
}

/// The devices that no record names, by designation. Only the empty one can occur more than once.
std::multimap<std::string, std::string> new_devices(const std::vector<comm_option>& ports) {
  std::multimap<std::string, std::string> devices;
  for (const std::string& path : present_devices()) {
    if (std::ranges::count(ports, path, &comm_option::get_fs_location) > 0) continue;
    const std::optional<std::string> designation = designation_of(path);
    if (!designation) continue;
    if (!designation->empty()) devices.erase(*designation);
    devices.emplace(*designation, path);
  }
  return devices;
}

void report_lost(const comm_option& port, StatusChanges& changes) {
  changes.emplace_back(port.get_mods_configured_uuid(), nusa::comm_error);
  for (const comm_option::network& network : port.networks) {
    changes.emplace_back(network.get_client_uuid(), nusa::comm_error);
    for (const std::string& uuid : network.display_uuids)
      changes.emplace_back(uuid, nusa::comm_error);
  }
}

void remove_vanished(std::vector<comm_option>& ports, StatusChanges& changes) {
  for (auto port = ports.end() - std::ssize(usb_ports(ports)); port != ports.end();) {
    if (is_present(port->get_fs_location())) {
      ++port;
      continue;
    }
    report_lost(*port, changes);
    close_port(*port);
    port = ports.erase(port);
  }
}

void adopt(std::vector<comm_option>& ports, const std::string& designation,
           const std::string& path) {
  bool known = false;
  for (comm_option& port : usb_ports(ports)) {
    if (designation.empty() || port.get_port_num() != designation) continue;
    bind_port(port, path);
    known = true;
  }
  if (!known) bind_port(ports.emplace_back(-1, designation), path);
}

// An adapter that came back under its old name has left a dead descriptor behind.
bool revive(comm_option& port) {
  termios settings{};
  return tcgetattr(port.get_fd(), &settings) == 0 || bind_port(port, port.get_fs_location());
}

}  // namespace

void try_open_usb_ports(std::vector<comm_option>& ports) {
  for (const std::string& path : present_devices()) {
    const std::optional<std::string> designation = designation_of(path);
    if (!designation) continue;
    comm_option port(-1, *designation);
    if (bind_and_log(port, path)) ports.push_back(std::move(port));
  }
}

void try_open_usb_ports(comm_option& port) {
  close_port(port);
  for (const std::string& path : present_devices()) {
    if (belongs_to(port, path) && bind_and_log(port, path)) return;
  }
}

StatusChanges check_usb_ports(std::vector<comm_option>& ports) {
  StatusChanges changes;
  const auto devices = new_devices(ports);
  remove_vanished(ports, changes);
  for (const auto& [designation, path] : devices) adopt(ports, designation, path);
  for (comm_option& port : usb_ports(ports)) {
    if (revive(port) && port.is_pv3())
      changes.emplace_back(port.get_mods_configured_uuid(), nusa::ok);
  }
  // Asking udev and opening take long enough for another adapter to go.
  remove_vanished(ports, changes);
  return changes;
}

}  // namespace pv5controller

#include <pv5controller/ports/comm_port_ops.h>
#include <support/scope_guard.h>
#include <tansy/text.h>

#include <array>
#include <cstdio>
#include <stdexcept>

namespace pv5controller {
namespace {

std::string output_of(const std::string& command) {
  std::FILE* const stream = popen(command.c_str(), "re");
  if (!stream) throw std::runtime_error("popen() failed!");
  SCOPE_EXIT { pclose(stream); };

  std::string output;
  std::array<char, 128> chunk;
  while (const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), stream)) {
    output.append(chunk.data(), count);
  }
  return output;
}

std::string udev_lines(const std::string& device_path, std::string_view attribute) {
  return output_of(tansy::cat("udevadm info -a -n ", device_path, " | grep ", attribute));
}

// udev walks up from the tty, so the first value is that of the nearest USB device.
std::string first_quoted_value(const std::string& lines) {
  for (const std::string& token : tansy::split(lines, "=")) {
    if (!token.starts_with('"')) continue;
    const std::string value = token.substr(1, token.find('"', 1) - 1);
    if (!value.empty()) return value;
  }
  return {};
}

}  // namespace

std::string find_usb_port_num(const std::string& device_path) {
  const std::string devpath_text = udev_lines(device_path, "devpath");
  return parse_usb_port_num(devpath_text, udev_lines(device_path, "bInterfaceNumber"));
}

std::string parse_usb_port_num(const std::string& devpath_text, const std::string& interface_text) {
  const std::string devpath = first_quoted_value(devpath_text);
  const std::string interface = first_quoted_value(interface_text);
  return devpath.empty() || interface.empty() ? "" : devpath + ":" + interface;
}

}  // namespace pv5controller

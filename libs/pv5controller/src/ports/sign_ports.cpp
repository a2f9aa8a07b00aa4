#include <fcntl.h>
#include <pv5controller/ports/comm_port_ops.h>
#include <tansy/paths.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace pv5controller {
namespace {

struct SignPort {
  const char* port_num;
  const char* path;
  bool failure_printed = false;
};

SignPort sign_ports[] = {{sign_port_a, tansy::paths::rs485_port_a},
                         {sign_port_b, tansy::paths::rs485_port_b}};

comm_option open_sign_port(SignPort& sign_port) {
  const int fd = open_serial_device(sign_port.path);
  if (fd >= 0) {
    initPort(fd, B19200, 0, 1, false);
  } else if (!sign_port.failure_printed) {
    std::printf("Error opening %s port: %s\n", sign_port.port_num, std::strerror(errno));
    std::fflush(stdout);
  }
  sign_port.failure_printed = fd < 0;

  comm_option port(fd, sign_port.port_num);
  port.set_fs_location(sign_port.path);
  return port;
}

}  // namespace

int open_serial_device(const std::string& path) {
  return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

void close_port(comm_option& port) {
  if (port.get_fd() >= 0) ::close(port.get_fd());
  port.set_fd(-1);
}

int open_sign_ports(std::vector<comm_option>& ports, bool first_open) {
  if (!first_open) {
    for (comm_option& port : ports) close_port(port);
    ports.clear();
  }
  int result = 0;
  for (SignPort& sign_port : sign_ports) {
    if (ports.emplace_back(open_sign_port(sign_port)).get_fd() < 0) result = 1;
  }
  return result;
}

}  // namespace pv5controller

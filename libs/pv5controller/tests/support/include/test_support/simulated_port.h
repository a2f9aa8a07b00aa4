#pragma once

#include <pv5controller/ports/comm_option.h>
#include <pv5controller/ports/line.h>
#include <sim/line.h>
#include <tansy/unique_fd.h>

#include <string>
#include <utility>

namespace pv5controller::test {

/// An open port with a simulated device at its far end. The device must outlive it.
struct SimulatedPort {
  explicit SimulatedPort(sim::Device& device, std::string port_num = sign_port_a)
      : line(device), fd(line.open_port()), port(fd.get(), std::move(port_num)) {
    port.set_fs_location(line.path());
    initPort(fd.get(), B19200, 0, 1, false);
  }

  sim::Line line;
  tansy::UniqueFd fd;
  comm_option port;
};

}  // namespace pv5controller::test

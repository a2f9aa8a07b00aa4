// How an operation reaches all ports at once, and each network behind a port in turn.
#pragma once

#include <pv5controller/ops/devices.h>
#include <pv5controller/ports/comm_option.h>

#include <functional>
#include <vector>

namespace pv5controller {

/// How the work on a network, a port or all ports ended. That of a whole is the greatest of those
/// of its parts, so it is `done` when something was served and nothing failed.
enum class Outcome { skipped, done, failed };

[[nodiscard]] constexpr Outcome done_if(bool success) {
  return success ? Outcome::done : Outcome::failed;
}

using PortWork = std::function<Outcome(comm_option& port)>;

/// Runs the work on a thread for each port that lists a display, or for every port, and waits for
/// all of them. A port whose work throws or whose thread cannot start is logged and has failed.
Outcome run_parallel_transmit_op(std::vector<comm_option>& ports, bool every_port,
                                 const PortWork& work);

/// Runs the work once on a wired port, and on a radio port for each network that has a client,
/// after selecting it. A network that cannot be selected is logged and has failed.
Outcome PV5_tx_all_networks(const Devices& devices, comm_option& port, const PortWork& work);

}  // namespace pv5controller

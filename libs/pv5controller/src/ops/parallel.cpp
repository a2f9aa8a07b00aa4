#include <pv5controller/ops/parallel.h>
#include <tansy/thread.h>

#include <algorithm>

#include "ops/guarded.h"

namespace pv5controller {
namespace {

/// `outcome` is `failed` from here until the work has returned.
std::jthread start_port_thread(comm_option& port, const PortWork& work, Outcome& outcome) {
  outcome = Outcome::failed;
  const auto task = [&port, &work, &outcome] {
    outcome = work(port);
    return true;
  };
  std::jthread thread;
  const auto start = [&] {
    thread = tansy::start_thread("port " + port.get_port_num(),
                                 [task, &port] { guarded("Operation", task, &port); });
    return true;
  };
  guarded("Starting the port's thread", start, &port);
  return thread;
}

}  // namespace

Outcome run_parallel_transmit_op(std::vector<comm_option>& ports, bool every_port,
                                 const PortWork& work) {
  if (!work || ports.empty()) return Outcome::skipped;
  std::vector<Outcome> outcomes(ports.size(), Outcome::skipped);
  std::vector<std::jthread> threads;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    if (every_port || ports[i].has_connected_networks()) {
      threads.push_back(start_port_thread(ports[i], work, outcomes[i]));
    }
  }
  threads.clear();
  return std::ranges::max(outcomes);
}

Outcome PV5_tx_all_networks(const Devices& devices, comm_option& port, const PortWork& work) {
  if (!work) return Outcome::skipped;
  if (!port.is_radio()) return work(port);
  Outcome outcome = Outcome::skipped;
  for (std::size_t network = 0; network < port.networks.size(); ++network) {
    if (port.networks[network].get_client_uuid().empty()) continue;
    const bool selected = devices.select_network(port, network, Devices::selection_aborts);
    outcome = std::max(outcome, selected ? work(port) : Outcome::failed);
  }
  return outcome;
}

}  // namespace pv5controller

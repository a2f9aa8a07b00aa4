#pragma once

#include <tansy/provider.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <zmq.hpp>

#include "control.h"
#include "server/sockets.h"

namespace pylon::pylon_internal {

/// A proxy thread that spreads the requests arriving at a front over worker threads, from its
/// construction to its destruction. When it cannot start, it logs why and serves nothing.
class WorkerPool {
 public:
  struct Options {
    std::uint64_t workers;
    std::string thread_name;
    std::shared_ptr<tansy::Provider> provider;
    /// May be null.
    std::shared_ptr<tansy::Counter> errors;
    /// Receives one request from a worker's REP socket and answers it.
    std::function<void(zmq::socket_t&)> serve;
    /// Called once the front is bound and the workers run. May be empty.
    std::function<void()> on_listening;
  };

  /// The front must outlive the pool. Throws `zmq::error_t` when there can be no control socket.
  WorkerPool(std::shared_ptr<zmq::context_t> context, Front& front, Options options);

 private:
  struct Worker;

  void listen_router();
  void forward_to_workers(zmq::socket_t& router);
  [[nodiscard]] bool bind_dealer(zmq::socket_t& dealer) const;
  [[nodiscard]] zmq::socket_t connect_to_dealer() const;
  void worker_entry(zmq::socket_t& control, zmq::socket_t& requests) const;

  const std::shared_ptr<zmq::context_t> context_;
  Front& front_;
  const Options options_;
  const std::string dealer_endpoint_;
  ControlChannel control_;
  ControlledThread thread_;
};

}  // namespace pylon::pylon_internal

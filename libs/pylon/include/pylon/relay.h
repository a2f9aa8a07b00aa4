#pragma once

#include <pylon/types.h>

#include <memory>

namespace pylon {

/// Forwards events from publishers to subscribers that do not know each other's endpoints.
/// Destroying it stops its thread and removes its socket files.
class Relay {
 public:
  virtual ~Relay() = default;
};

/// Binds the endpoint that publishers connect to and the one that subscribers connect to.
/// Returns null, after an error line, when there is no messaging subsystem; throws `zmq::error_t`
/// when a socket cannot be made or bound.
std::shared_ptr<Relay> make_relay(const Endpoint& publishers, const Endpoint& subscribers);

}  // namespace pylon

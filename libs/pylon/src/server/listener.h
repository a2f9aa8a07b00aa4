#pragma once

#include <memory>
#include <zmq.hpp>

#include "server/server_core.h"
#include "server/sockets.h"
#include "server/subscriptions.h"

namespace pylon::pylon_internal {

/// The body of a thread that takes a server's publications, one at a time, until the server's
/// control channel stops it. In a server with a single thread it takes the requests too.
class Listener {
 public:
  enum class Role { publications, everything };

  /// Throws `zmq::error_t` when a socket cannot be made.
  Listener(ServerCore& server, Role role);

  /// Returns at once, after an error line, when an endpoint cannot be connected or bound.
  void listen();

 private:
  [[nodiscard]] bool init_publish_subscribe();
  [[nodiscard]] bool init_request_reply();
  [[nodiscard]] bool obey_control_text();
  void handle_messages();

  ServerCore& server_;
  const Role role_;
  zmq::socket_t control_;
  Subscriptions subscriptions_;
  zmq::socket_t requests_;
  PollLoop loop_;
  std::shared_ptr<tansy::Histogram> handle_ms_;
  bool reported_ = false;
};

}  // namespace pylon::pylon_internal

#pragma once

#include <pylon/types.h>
#include <tansy/provider.h>

#include <memory>
#include <set>
#include <string>
#include <zmq.hpp>

namespace pylon::pylon_internal {

/// A SUB socket whose subscriptions follow a set of topics. The empty topic means everything.
class Subscriptions {
 public:
  using Topics = std::set<std::string>;

  Subscriptions(zmq::context_t& context, std::shared_ptr<tansy::Provider> provider);

  /// Logs a failure and returns false.
  [[nodiscard]] bool connect(const Endpoint& endpoint, Topics topics);

  /// Throws `zmq::error_t`.
  void follow(Topics topics);

  [[nodiscard]] zmq::socket_t& socket() { return socket_; }

 private:
  const std::shared_ptr<tansy::Provider> provider_;
  zmq::socket_t socket_;
  Topics applied_;
};

}  // namespace pylon::pylon_internal

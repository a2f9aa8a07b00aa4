#pragma once

#include <pylon/server.h>

#include <memory>
#include <string_view>
#include <zmq.hpp>

#include "control.h"
#include "server/dispatcher.h"
#include "server/handshake.h"
#include "server/remote_calls.h"
#include "server/route_list.h"
#include "server/server_metrics.h"
#include "server/sockets.h"

namespace pylon::pylon_internal {

/// The control texts that a Listener knows. Any other ends it.
inline constexpr std::string_view listening_text = "worker-listening";
inline constexpr std::string_view update_subscriptions_text = "update-subscriptions";

/// What a server is made from.
struct ServerSetup {
  int number;
  std::shared_ptr<zmq::context_t> context;
  std::shared_ptr<const tansy::Dictionary> settings;
  Endpoints uris;
  Endpoint pubsub_uri;
  std::shared_ptr<MessageFactory> factory;
};

/// All of a server but its threads, which must have ended before this is destroyed.
struct ServerCore {
  /// `threads` is the number of threads that report to the handshake.
  ServerCore(const ServerSetup& setup, int threads, RemoteCall handle_method_call);
  ~ServerCore();

  /// Returns false when the threads have not all begun to listen in time.
  [[nodiscard]] bool wait_until_listening();

  const std::shared_ptr<zmq::context_t> context;
  const Endpoint pubsub_uri;
  const ServerMetrics metrics;
  Front front;
  /// Steers the server's Listener.
  ControlChannel control;
  Handshake handshake;
  RouteList routes;
  RemoteCalls calls;
  Dispatcher dispatcher;

 private:
  void reload_subscriptions();
};

[[nodiscard]] std::shared_ptr<Server> make_single_threaded_server(const ServerSetup& setup);

/// Logs an error and returns null for fewer than two workers.
[[nodiscard]] std::shared_ptr<Server> make_multi_threaded_server(const ServerSetup& setup,
                                                                 std::uint64_t workers);

}  // namespace pylon::pylon_internal

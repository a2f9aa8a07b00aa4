#pragma once

#include <pylon/context.h>
#include <pylon/message_factory.h>
#include <pylon/server.h>

#include <memory>
#include <string_view>
#include <zmq.hpp>

#include "server/route_list.h"
#include "server/server_metrics.h"
#include "server/session_list.h"

namespace pylon::pylon_internal {

/// Takes messages off a server's sockets and hands them to its routes. Safe for any thread.
class Dispatcher {
 public:
  /// `handle_method_call` leaves a call's outcome in the message. The metrics and the routes must
  /// outlive the dispatcher.
  Dispatcher(const std::shared_ptr<const tansy::Dictionary>& settings,
             std::shared_ptr<MessageFactory> factory, const ServerMetrics& metrics,
             const RouteList& routes, RemoteCall handle_method_call);

  /// Answers the request that waits on a REP socket, exactly once, whatever it holds and whatever
  /// its handler throws.
  void handle_request_reply(zmq::socket_t& socket);

  /// Delivers the publication that waits on a SUB socket. Passes on what a handler throws, unless
  /// that is an Exception.
  void handle_publish_subscribe(zmq::socket_t& socket);

 private:
  using Handler = void (Route::*)(Context&);

  [[nodiscard]] Reply answer(const Request& request);
  [[nodiscard]] Reply refuse_corrupt_request() const;
  [[nodiscard]] Reply refuse_request_type() const;
  void call_method(Context& context, Route& route);
  void require(bool allowed, const Route& route, std::string_view method, Context& context) const;
  void handle_write(Context& context, Route& route, Handler handler);
  void send(zmq::socket_t& socket, const Reply& reply, bool log_text) const;

  void deliver(const Request& publication) const;
  [[nodiscard]] bool is_for_this_process(const Request& publication) const;
  void count_error(std::string_view text, std::string_view detail = {}) const;

  const std::shared_ptr<MessageFactory> factory_;
  const std::int32_t pid_;
  const ServerMetrics& metrics_;
  const RouteList& routes_;
  const RemoteCall handle_method_call_;
  SessionList sessions_;
};

}  // namespace pylon::pylon_internal

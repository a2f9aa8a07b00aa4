#pragma once

#include <gmock/gmock.h>
#include <pylon/client.h>
#include <pylon/route.h>
#include <pylon/server.h>
#include <pylon/subsystem.h>
#include <tansy/paths.h>
#include <tansy/provider.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <zmq.hpp>

#include "../client/fixtures.h"

namespace pylon {

/// Runs one function for every method.
class ScriptedRoute : public Route {
 public:
  using Handler = std::function<void(Context&)>;

  ScriptedRoute(const std::string& name, const std::string& methods, const RoutePattern& pattern,
                Handler handler, Access access = Public)
      : Route(name, methods, pattern, access), handler_(std::move(handler)) {}

  void get(Context& context) const override { handler_(context); }
  void put(Context& context) override { handler_(context); }
  void post(Context& context) override { handler_(context); }
  void del(Context& context) override { handler_(context); }

 private:
  Handler handler_;
};

/// A route that is named after its pattern.
inline std::shared_ptr<Route> route_of(
    const std::string& methods, const std::string& pattern,
    ScriptedRoute::Handler handler = [](Context&) {}) {
  return std::make_shared<ScriptedRoute>(pattern, methods, pattern, std::move(handler));
}

inline ScriptedRoute::Handler say(const std::string& text) {
  return [text](Context& context) { context.reply.set_reply_text(text); };
}

inline void send_frames(zmq::socket_t& socket, const std::vector<std::string>& frames) {
  for (const auto& frame : frames) {
    socket.send(zmq::buffer(frame),
                &frame == &frames.back() ? zmq::send_flags::none : zmq::send_flags::sndmore);
  }
}

/// Sends any frames as one request; a reply without a message when none comes.
inline Reply ask_with_frames(const Endpoint& endpoint, const std::vector<std::string>& frames) {
  zmq::socket_t socket(*ZmqSubsystem::self()->ctx(), zmq::socket_type::req);
  socket.set(zmq::sockopt::linger, 0);
  socket.set(zmq::sockopt::rcvtimeo, static_cast<int>(patient.to_milliseconds()));
  socket.connect(endpoint->to_string());
  send_frames(socket, frames);
  zmq::message_t answer;
  return socket.recv(answer) ? Reply(factory->make_message(answer.data(), answer.size())) : Reply();
}

inline Request call_of(std::uint32_t number) {
  const auto message = std::make_shared<Message>();
  message->mutable_call()->mutable_select()->set_method_number(number);
  return Request(message);
}

/// Makes the service's directory, in the sandbox's own run directory.
inline Endpoint service_endpoint(const std::string& service) {
  const auto directory = std::filesystem::path(tansy::paths::run_dir) / service;
  std::filesystem::create_directories(directory);
  return tansy::make_uri("ipc://" + (directory / "zmq.sock").string());
}

/// A running server and a client of it. The parameter is the number of workers.
class AnyServer : public Messaging, public ::testing::WithParamInterface<std::uint64_t> {
 protected:
  std::shared_ptr<const Reply> get(std::string_view path, const Headers& headers = nullptr) {
    return client->get(path, headers, patient);
  }

  Endpoint publications = directory.endpoint("pub");
  std::shared_ptr<Server> server =
      make_server(GetParam(), settings, {endpoint}, publications, factory);
  std::shared_ptr<Client> client = make_client(endpoint, 0, factory);
};

inline const auto both_kinds = ::testing::Values(1, 4);

}  // namespace pylon

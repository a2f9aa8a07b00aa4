#include "server/listener.h"

#include <tansy/clock.h>
#include <tansy/log.h>

#include <utility>

namespace pylon::pylon_internal {
namespace {

constexpr int min_handle_ms = 1;
constexpr int max_handle_ms = 10'000;
constexpr int handle_ms_samples = 100;
constexpr int microseconds_per_ms = 1000;

}  // namespace

Listener::Listener(ServerCore& server, Role role)
    : server_(server),
      role_(role),
      control_(server.control.make_listener()),
      subscriptions_(*server.context, server.metrics.provider),
      loop_(server.metrics.provider, server.metrics.err) {
  loop_.watch(control_);
}

void Listener::listen() {
  const auto& provider = server_.metrics.provider;
  const std::string_view name = role_ == Role::everything ? "thread" : "pub/sub thread";
  tansy::log_debug(provider, tansy::here(), name, " entry");
  if (init_publish_subscribe() && init_request_reply()) {
    if (role_ == Role::everything) {
      handle_ms_ =
          provider->add_histogram("handle_ms", min_handle_ms, max_handle_ms, handle_ms_samples);
    }
    loop_.run([this] {
      if (loop_.readable(control_) && !obey_control_text()) return false;
      handle_messages();
      return true;
    });
  }
  tansy::log_debug(provider, tansy::here(), name, " exit");
}

bool Listener::init_publish_subscribe() {
  if (!server_.pubsub_uri) return true;
  loop_.watch(subscriptions_.socket());
  return subscriptions_.connect(server_.pubsub_uri, server_.routes.topics());
}

bool Listener::init_request_reply() {
  if (role_ != Role::everything || server_.front.endpoints().empty()) return true;
  requests_ = make_reply_socket(*server_.context, zmq::socket_type::rep);
  loop_.watch(requests_);
  return server_.front.bind(requests_);
}

// Returns false when the text ends the thread.
bool Listener::obey_control_text() {
  zmq::message_t text;
  if (!control_.recv(text, zmq::recv_flags::dontwait)) {
    tansy::log_debug(server_.metrics.provider, tansy::here(), "control socket recv; no data");
  } else if (text.to_string_view() == update_subscriptions_text) {
    subscriptions_.follow(server_.routes.topics());
  } else if (text.to_string_view() != listening_text) {
    return false;
  } else if (!std::exchange(reported_, true)) {
    server_.handshake.report_listening();
  }
  return true;
}

void Listener::handle_messages() {
  const tansy::StopWatch watch(/*start_now=*/true);
  if (loop_.readable(subscriptions_.socket())) {
    server_.dispatcher.handle_publish_subscribe(subscriptions_.socket());
  }
  if (loop_.readable(requests_)) server_.dispatcher.handle_request_reply(requests_);
  if (handle_ms_) handle_ms_->record(watch.elapsed() / microseconds_per_ms);
}

}  // namespace pylon::pylon_internal

#include "client/exchange.h"

#include <pylon/defaults.h>
#include <pylon/framing.h>
#include <pylon/socket_file.h>
#include <tansy/log.h>
#include <tansy/provider.h>
#include <tansy/uri.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace pylon::pylon_internal {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds stop_check_interval{50};

// False when the time is up or a stop was asked for. A signal does not cut the wait short.
bool becomes_readable(zmq::socket_t& socket, milliseconds limit, const std::stop_token& stop) {
  const auto start = steady_clock::now();
  const auto longest_poll =
      stop.stop_possible() ? stop_check_interval : milliseconds(std::chrono::hours(1));
  auto left = limit;
  do {
    zmq::pollitem_t item{socket.handle(), 0, ZMQ_POLLIN, 0};
    const int ready = zmq_poll(&item, 1, std::min(left, longest_poll).count());
    if (ready > 0) return true;
    if (ready < 0 && zmq_errno() != EINTR) throw zmq::error_t();
    left = limit - std::chrono::floor<milliseconds>(steady_clock::now() - start);
  } while (left > milliseconds::zero() && !stop.stop_requested());
  return false;
}

}  // namespace

std::optional<std::chrono::milliseconds> wait_limit(const tansy::Duration& timeout) {
  if (timeout.is_positive_infinity()) return std::nullopt;
  if (timeout.is_not_initialized()) return wait_limit(default_timeout());
  return milliseconds(timeout.is_negative() ? 0 : timeout.to_milliseconds());
}

Endpoint ipc_endpoint(const std::filesystem::path& path, std::string_view client_kind) {
  auto endpoint = tansy::make_uri(std::string(ipc_prefix) + path.native());
  if (endpoint && endpoint->to_string().starts_with(ipc_prefix)) return endpoint;
  tansy::log_error(tansy::here(), "failed to create ", client_kind, " ( ", path.native(),
                   " ): invalid uri");
  return nullptr;
}

std::shared_ptr<const Reply> status_reply(const MessageFactory& factory, Status status) {
  return std::make_shared<Reply>(factory.make_response(status));
}

Exchange::Exchange(std::shared_ptr<zmq::context_t> context, Endpoint endpoint, unsigned int retries,
                   std::shared_ptr<MessageFactory> factory, const std::string& topic, int instance,
                   std::stop_token stop)
    : context_(std::move(context)),
      endpoint_(std::move(endpoint)),
      retries_(retries),
      factory_(std::move(factory)),
      stop_(std::move(stop)),
      provider_(topic, std::to_string(instance)) {
  try {
    idle_socket_ = create_socket();
  } catch (const zmq::error_t& error) {
    tansy::log_error(provider_.get(), tansy::here(), "failed to create socket: ", error.what());
    throw;
  }
}

zmq::socket_t Exchange::create_socket() const {
  zmq::socket_t socket(*context_, zmq::socket_type::req);
  // Closing the socket has to drop a request that we gave up on.
  socket.set(zmq::sockopt::linger, 0);
  // A send has to wait only when ZeroMQ has given up on the peer for good, and would wait for ever.
  socket.set(zmq::sockopt::sndtimeo, 0);
  socket.connect(endpoint_->to_string());
  tansy::log_extreme(provider_.get(), tansy::here(), "Connect: ", endpoint_->to_string());
  return socket;
}

std::shared_ptr<const Reply> Exchange::run(const Message& request, const tansy::Duration& timeout) {
  return run(request, timeout, request.has_post() ? 0 : retries_);
}

std::shared_ptr<const Reply> Exchange::run_once(const Message& request,
                                                const tansy::Duration& timeout) {
  return run(request, timeout, 0);
}

std::shared_ptr<const Reply> Exchange::run(const Message& request, const tansy::Duration& timeout,
                                           unsigned int retries) {
  try {
    if (auto reply = ask(request, timeout, retries)) return reply;
  } catch (const zmq::error_t& error) {
    errors_->inc();
    tansy::log_error(provider_.get(), tansy::here(), error.what(),
                     ", request: ", to_string(request));
  }
  return status_reply(*factory_, RequestTimeout);
}

std::shared_ptr<const Reply> Exchange::ask(const Message& request, const tansy::Duration& timeout,
                                           unsigned int retries) {
  const std::lock_guard lock(mutex_);
  do {
    // Only a socket that got its answer is kept. Any other would refuse the next request, or hand
    // us the late answer to this one in its place.
    auto socket = idle_socket_ ? std::move(idle_socket_) : create_socket();
    if (!send_msg(socket, request, provider_.get())) {
      tansy::log_error(provider_.get(), tansy::here(), "send failed: ", to_string(request));
      errors_->inc();
      break;
    }
    sent_->inc();
    if (auto reply = read_reply(socket, request, timeout)) {
      received_->inc();
      idle_socket_ = std::move(socket);
      return reply;
    }
  } while (retries-- > 0 && !stop_.stop_requested());
  return nullptr;
}

std::shared_ptr<const Reply> Exchange::read_reply(zmq::socket_t& socket, const Message& request,
                                                  const tansy::Duration& timeout) const {
  try {
    if (!becomes_readable(socket, wait_limit(timeout).value_or(milliseconds::max()), stop_)) {
      tansy::log_error(provider_.get(), tansy::here(), "request timeout; no reply to ",
                       to_string(request));
      return nullptr;
    }
    zmq::message_t frame;
    // The socket discards an answer with a malformed envelope, after it has polled as readable.
    if (!socket.recv(frame, zmq::recv_flags::dontwait)) return nullptr;
    auto reply = std::make_shared<Reply>(factory_->make_message(frame.data(), frame.size()));
    // The socket takes no new request until every frame of this answer has been read.
    while (frame.more() && socket.recv(frame)) {
    }
    return reply;
  } catch (const zmq::error_t& error) {
    tansy::log_error(provider_.get(), tansy::here(), error.what(),
                     "; request: ", to_string(request));
    return nullptr;
  }
}

}  // namespace pylon::pylon_internal

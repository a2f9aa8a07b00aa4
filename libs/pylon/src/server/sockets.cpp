#include "server/sockets.h"

#include <pylon/socket_file.h>
#include <tansy/log.h>
#include <tansy/uri.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "control.h"
#include "server/failure.h"

namespace pylon::pylon_internal {
namespace {

// Keeps a poll that always fails from taking a core and filling the log.
constexpr std::chrono::milliseconds pause_after_failed_poll{100};

std::shared_ptr<Message> parse(const MessageFactory& factory, const zmq::message_t& frame) {
  return frame.empty() ? nullptr : factory.make_message(frame.data(), frame.size());
}

}  // namespace

zmq::socket_t make_reply_socket(zmq::context_t& context, zmq::socket_type type) {
  zmq::socket_t socket(context, type);
  socket.set(zmq::sockopt::linger, linger_ms);
  return socket;
}

Frames receive_frames(zmq::socket_t& socket) {
  // A REP socket that polled as readable has nothing to give when the envelope was malformed, so
  // a blocking receive could hang. The frames of one message all arrive together.
  Frames frames;
  do {
    zmq::message_t frame;
    if (!socket.recv(frame, zmq::recv_flags::dontwait)) break;
    frames.push_back(std::move(frame));
  } while (frames.back().more());
  return frames;
}

std::shared_ptr<Message> parse_request(const MessageFactory& factory, const Frames& frames) {
  return frames.size() == 1 ? parse(factory, frames.back()) : nullptr;
}

std::shared_ptr<Message> parse_publication(const MessageFactory& factory, const Frames& frames) {
  return frames.size() == 2 ? parse(factory, frames.back()) : nullptr;
}

Front::Front(Endpoints endpoints, std::shared_ptr<tansy::Provider> provider,
             std::string_view socket_name)
    : endpoints_(std::move(endpoints)), provider_(std::move(provider)), socket_name_(socket_name) {}

bool Front::bind(zmq::socket_t& socket) {
  try {
    for (const auto& endpoint : endpoints_) {
      socket.bind(endpoint->to_string());
      bound_.push_back(endpoint);
      tansy::log_verbose(provider_, tansy::here(), "bind: ", endpoint->to_string());
      try_modify_socket_permissions(endpoint);
      try_modify_socket_group(endpoint, socket_group);
    }
    return true;
  } catch (const zmq::error_t& error) {
    tansy::log_error(provider_, tansy::here(), "Failed to bind ", socket_name_,
                     " socket: ", error.what());
    return false;
  }
}

void Front::remove_socket_files() const { std::ranges::for_each(bound_, try_cleanup_socket_file); }

PollLoop::PollLoop(std::shared_ptr<tansy::Provider> provider,
                   std::shared_ptr<tansy::Counter> errors)
    : provider_(std::move(provider)), errors_(std::move(errors)) {}

void PollLoop::watch(zmq::socket_t& socket) {
  items_.push_back({socket.handle(), 0, ZMQ_POLLIN, 0});
}

bool PollLoop::readable(const zmq::socket_t& socket) const {
  return std::ranges::any_of(items_, [&](const zmq::pollitem_t& item) {
    return item.socket == socket.handle() && (item.revents & ZMQ_POLLIN) != 0;
  });
}

void PollLoop::run(const std::function<bool()>& pass) {
  for (Wait outcome = wait(); outcome != Wait::context_ended; outcome = wait()) {
    try {
      if (outcome == Wait::readable && !pass()) return;
    } catch (...) {
      report(current_exception_text());
    }
  }
}

PollLoop::Wait PollLoop::wait() {
  try {
    zmq::poll(items_);
    return Wait::readable;
  } catch (const zmq::error_t& error) {
    if (error.num() == ETERM) return Wait::context_ended;
    if (error.num() != EINTR) {
      report(error.what());
      std::this_thread::sleep_for(pause_after_failed_poll);
    }
    return Wait::retry;
  }
}

void PollLoop::report(std::string_view failure) const {
  tansy::log_error(provider_, tansy::here(), failure);
  if (errors_) errors_->inc();
}

}  // namespace pylon::pylon_internal

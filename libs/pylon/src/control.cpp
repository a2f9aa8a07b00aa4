#include "control.h"

#include <pylon/framing.h>
#include <support/scope_guard.h>
#include <tansy/log.h>
#include <tansy/thread.h>
#include <tansy/uuid.h>

#include <cerrno>
#include <utility>

namespace pylon::pylon_internal {
namespace {

constexpr std::chrono::milliseconds stop_repeat_interval{5};

}  // namespace

ControlChannel::ControlChannel(std::shared_ptr<zmq::context_t> context, std::string_view prefix)
    : context_(std::move(context)),
      endpoint_("inproc://" + std::string(prefix) + tansy::make_uuid().to_string()),
      socket_(*context_, zmq::socket_type::pub) {
  socket_.set(zmq::sockopt::linger, 0);
  socket_.bind(endpoint_);
}

zmq::socket_t ControlChannel::make_listener() const {
  zmq::socket_t listener(*context_, zmq::socket_type::sub);
  listener.set(zmq::sockopt::subscribe, "");
  listener.connect(endpoint_);
  return listener;
}

bool ControlChannel::send(std::string_view text) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    return send_str(socket_, text);
  } catch (const std::exception& error) {
    tansy::log_error(tansy::here(), "zmq send failed: ", error.what());
    return false;
  }
}

void ControlChannel::request_stop() noexcept {
  stop_requested_ = true;
  send(terminate_text);
}

ControlledThread::ControlledThread(ControlChannel& channel,
                                   const std::shared_ptr<tansy::Provider>& provider,
                                   std::function<void()> body)
    : channel_(channel),
      thread_(tansy::start_thread(provider ? provider->full_name() : "zmq.proxy",
                                  [this, body = std::move(body)] {
                                    SCOPE_EXIT { ending_.set_value(); };
                                    body();
                                  })) {}

ControlledThread::~ControlledThread() {
  // A listener misses what was published before its subscription arrived.
  do {
    channel_.request_stop();
  } while (!ended(stop_repeat_interval));
}

bool ControlledThread::ended(std::chrono::milliseconds wait) const {
  return ended_.wait_for(wait) == std::future_status::ready;
}

void run_proxy(zmq::socket_t& frontend, zmq::socket_t& backend, zmq::socket_t& listener,
               const ControlChannel& channel) {
  while (!channel.stop_requested()) {
    if (zmq_proxy_steerable(frontend.handle(), backend.handle(), nullptr, listener.handle()) == 0) {
      return;
    }
    // A signal handler that runs on this thread interrupts the proxy, as a send's time limit does.
    if (zmq_errno() != EINTR && zmq_errno() != EAGAIN) throw zmq::error_t();
  }
}

}  // namespace pylon::pylon_internal

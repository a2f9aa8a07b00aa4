#include <pylon/relay.h>
#include <pylon/socket_file.h>
#include <pylon/subsystem.h>
#include <tansy/log.h>
#include <tansy/uri.h>

#include <utility>

#include "control.h"

namespace pylon {
namespace {

// A socket whose file is removed with it.
class BoundSocket {
 public:
  BoundSocket(zmq::context_t& context, zmq::socket_type type, Endpoint endpoint)
      : endpoint_(std::move(endpoint)), socket_(context, type) {
    socket_.set(zmq::sockopt::linger, pylon_internal::linger_ms);
    tansy::log_debug(tansy::here(), "bind ", endpoint_->to_string());
    socket_.bind(endpoint_->to_string());
  }

  ~BoundSocket() { try_cleanup_socket_file(endpoint_); }

  zmq::socket_t& get() { return socket_; }

 private:
  Endpoint endpoint_;
  zmq::socket_t socket_;
};

class RelayImpl final : public Relay {
 public:
  RelayImpl(const std::shared_ptr<zmq::context_t>& context, const Endpoint& publishers,
            const Endpoint& subscribers)
      : control_(context),
        listener_(control_.make_listener()),
        publishers_(*context, zmq::socket_type::xsub, publishers),
        subscribers_(*context, zmq::socket_type::xpub, subscribers),
        thread_(control_, nullptr, [this] { listen(); }) {}

 private:
  void listen() {
    pylon_internal::run_proxy(publishers_.get(), subscribers_.get(), listener_, control_);
  }

  pylon_internal::ControlChannel control_;  // first: it keeps the context alive for the sockets
  zmq::socket_t listener_;
  BoundSocket publishers_;
  BoundSocket subscribers_;
  pylon_internal::ControlledThread thread_;
};

}  // namespace

std::shared_ptr<Relay> make_relay(const Endpoint& publishers, const Endpoint& subscribers) {
  const auto subsystem = ZmqSubsystem::shares_for("make_relay");
  if (!subsystem) return nullptr;
  return std::make_shared<RelayImpl>(subsystem->context, publishers, subscribers);
}

}  // namespace pylon

#include <pylon/framing.h>
#include <tansy/log.h>

#include <cerrno>

namespace pylon::pylon_internal {

std::optional<zmq::message_t> to_frame(const Message& message) {
  zmq::message_t frame(message.ByteSizeLong());
  if (!message.SerializeToArray(frame.data(), static_cast<int>(frame.size()))) return std::nullopt;
  return frame;
}

bool send_frame(zmq::socket_t& socket, zmq::message_t& frame, zmq::send_flags flags) {
  while (zmq_msg_send(frame.handle(), socket.handle(), static_cast<int>(flags)) < 0) {
    if (zmq_errno() == EAGAIN) return false;
    if (zmq_errno() != EINTR) throw zmq::error_t();
  }
  return true;
}

bool send_msg(zmq::socket_t& socket, const Message& message,
              const std::shared_ptr<tansy::Provider>& provider) {
  auto frame = to_frame(message);
  if (!frame) return false;
  if (send_frame(socket, *frame)) return true;
  tansy::log_error(provider, tansy::here(), "send failed: ", zmq_strerror(EAGAIN));
  return false;
}

bool send_msg(zmq::socket_t& socket, const std::shared_ptr<const Message>& message,
              const std::shared_ptr<tansy::Provider>& provider) {
  return send_msg(socket, *message, provider);
}

bool send_str(zmq::socket_t& socket, std::string_view text) {
  zmq::message_t frame(text);
  if (send_frame(socket, frame)) return true;
  tansy::log_error(tansy::here(), "zmq send failed: ", zmq_strerror(EAGAIN));
  return false;
}

}  // namespace pylon::pylon_internal

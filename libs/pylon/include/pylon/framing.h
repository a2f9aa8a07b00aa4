#pragma once

#include <pylon/message.pb.h>

#include <memory>
#include <optional>
#include <string_view>
#include <zmq.hpp>

namespace tansy {
class Provider;
}

// A request or a reply is one frame that holds a serialised `Message`, and nothing else.
namespace pylon::pylon_internal {

/// Serialises a message straight into a new frame; nothing when serialising fails.
std::optional<zmq::message_t> to_frame(const Message& message);

/// Sends a frame, again when a signal interrupts. Returns false when it cannot be queued now; any
/// other failure throws `zmq::error_t`.
bool send_frame(zmq::socket_t& socket, zmq::message_t& frame,
                zmq::send_flags flags = zmq::send_flags::none);

/// Sends a message as one frame. Returns false when it cannot be serialised or cannot be queued
/// now; any other failure throws `zmq::error_t`. The caller keeps other threads off the socket.
bool send_msg(zmq::socket_t& socket, const Message& message,
              const std::shared_ptr<tansy::Provider>& provider);
bool send_msg(zmq::socket_t& socket, const std::shared_ptr<const Message>& message,
              const std::shared_ptr<tansy::Provider>& provider);

/// Sends a text as one frame, and fails like `send_msg`.
bool send_str(zmq::socket_t& socket, std::string_view text);

}  // namespace pylon::pylon_internal

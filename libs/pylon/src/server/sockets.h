#pragma once

#include <pylon/message_factory.h>
#include <pylon/types.h>
#include <tansy/provider.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <zmq.hpp>

namespace pylon::pylon_internal {

/// A socket whose unsent replies do not hold up the end of the process.
[[nodiscard]] zmq::socket_t make_reply_socket(zmq::context_t& context, zmq::socket_type type);

using Frames = std::vector<zmq::message_t>;

/// Every frame of the waiting message; none when no message waits. Throws `zmq::error_t`.
[[nodiscard]] Frames receive_frames(zmq::socket_t& socket);

/// A request is one frame, and a publication is a topic and one frame. Null for any other number
/// of frames, and for one that is empty or does not parse.
[[nodiscard]] std::shared_ptr<Message> parse_request(const MessageFactory& factory,
                                                     const Frames& frames);
[[nodiscard]] std::shared_ptr<Message> parse_publication(const MessageFactory& factory,
                                                         const Frames& frames);

/// The endpoints at which clients reach a server or a broker.
class Front {
 public:
  /// `socket_name` says in the log which socket could not be bound.
  Front(Endpoints endpoints, std::shared_ptr<tansy::Provider> provider,
        std::string_view socket_name);

  [[nodiscard]] const Endpoints& endpoints() const { return endpoints_; }

  /// Binds the endpoints in order and opens their files to the group. Logs the first failure and
  /// returns false.
  [[nodiscard]] bool bind(zmq::socket_t& socket);

  /// Leaves the endpoints that were never bound: such a file may be another process's socket.
  void remove_socket_files() const;

 private:
  const Endpoints endpoints_;
  const std::shared_ptr<tansy::Provider> provider_;
  const std::string socket_name_;
  Endpoints bound_;
};

/// Waits until one of some sockets can be read, over and over.
class PollLoop {
 public:
  /// Failures are logged, and counted in `errors` unless that is null.
  PollLoop(std::shared_ptr<tansy::Provider> provider, std::shared_ptr<tansy::Counter> errors);

  void watch(zmq::socket_t& socket);

  /// Whether the last wait found a message on the socket; false for one that is not watched.
  [[nodiscard]] bool readable(const zmq::socket_t& socket) const;

  /// Calls `pass` after each wait, until it returns false or the ZeroMQ context ends. What it
  /// throws is logged, and the loop goes on.
  void run(const std::function<bool()>& pass);

 private:
  enum class Wait { readable, retry, context_ended };

  [[nodiscard]] Wait wait();
  void report(std::string_view failure) const;

  const std::shared_ptr<tansy::Provider> provider_;
  const std::shared_ptr<tansy::Counter> errors_;
  std::vector<zmq::pollitem_t> items_;
};

}  // namespace pylon::pylon_internal

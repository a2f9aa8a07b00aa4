#pragma once

#include <pylon/defaults.h>
#include <pylon/message_factory.h>
#include <pylon/reply.h>
#include <pylon/request.h>
#include <pylon/types.h>

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace pylon {

/// Publishes puts and dels, each on the topic of its path. Any thread may call it.
///
/// Publishing never waits for a subscriber. The reply, never null, is the publisher's own: 200
/// when the message went out, whether or not anyone listens, 400 when it was refused and 408 when
/// sending failed.
class Publisher {
 public:
  virtual ~Publisher() = default;

  [[nodiscard]] virtual Endpoint url() const = 0;

  virtual std::shared_ptr<const Reply> put(std::string_view path, std::string body,
                                           const Headers& headers) = 0;
  /// Publishes the rest of a stream; one that fails before its end is refused.
  virtual std::shared_ptr<const Reply> put(std::string_view path, std::istream& body,
                                           const Headers& headers) = 0;
  virtual std::shared_ptr<const Reply> del(std::string_view path, const Headers& headers) = 0;

  /// Publishes the request's own message, which is stamped with this publisher's identity. It
  /// must be a put or a del whose path begins with a slash.
  virtual std::shared_ptr<const Reply> send(const Request& request) = 0;

  /// Publishes a schema message, as protobuf binary unless the path's query names another format.
  /// Throws `SerdesException`, sending nothing, when it cannot be rendered in that format.
  std::shared_ptr<const Reply> put_from(std::string_view path,
                                        const google::protobuf::Message& content,
                                        const Headers& headers = nullptr);
};

/// With only `uri`, the publisher binds there. With `relay` too, it connects to `uri` and waits
/// until the relay's statistics, asked for at `relay`, show that its messages arrive. Without
/// `uri`, the subsystem's settings name both. `timeout` and `retries` serve only that check.
///
/// Returns null, after an error line, when there is no messaging subsystem. Throws `Exception`
/// when a setting is missing or the relay never confirms, and `zmq::error_t` when ZeroMQ refuses.
std::shared_ptr<Publisher> make_publisher(const Endpoint& uri, const tansy::Duration& timeout,
                                          unsigned int retries, const Endpoint& relay,
                                          const std::shared_ptr<MessageFactory>& factory);

}  // namespace pylon

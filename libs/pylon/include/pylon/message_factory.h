#pragma once

#include <pylon/message.h>
#include <pylon/pid_finder.h>
#include <pylon/types.h>
#include <tansy/duration.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace pylon {

/// Builds the messages that go on the wire. Any number of threads may share one factory.
///
/// A path is a path text: path[@pid,pid...][?key=value&...]. A recipient that is no number throws
/// `Exception`. The format comes from the query's "format" or, for a put or a post, from a
/// Content-Type header, which wins; with the format `Empty` the body is left out.
class MessageFactory {
 public:
  virtual ~MessageFactory() = default;

  virtual std::shared_ptr<Message> make_head(std::string_view path, const Headers& headers,
                                             const tansy::Duration& timeout) const = 0;
  virtual std::shared_ptr<Message> make_get(std::string_view path, const Headers& headers,
                                            const tansy::Duration& timeout) const = 0;
  virtual std::shared_ptr<Message> make_put(std::string_view path, std::string body,
                                            const Headers& headers,
                                            const tansy::Duration& timeout) const = 0;
  virtual std::shared_ptr<Message> make_post(std::string_view path, std::string body,
                                             const Headers& headers,
                                             const tansy::Duration& timeout) const = 0;
  virtual std::shared_ptr<Message> make_del(std::string_view path, const Headers& headers,
                                            const tansy::Duration& timeout) const = 0;

  /// Parses a frame's bytes; null when they are no message.
  virtual std::shared_ptr<Message> make_message(const void* data, std::size_t size) const = 0;

  /// The reply that the server with this process id starts from: addressed to the sender, with
  /// the request's path and format and the status 404. Null unless the request is a get, put,
  /// post, del or head.
  virtual std::shared_ptr<Message> make_response(const std::shared_ptr<Message>& request,
                                                 int pid) const = 0;
  /// A response with a status and nothing else.
  virtual std::shared_ptr<Message> make_response(Status status) const = 0;

  [[nodiscard]] virtual std::shared_ptr<pylon_internal::PidFinder> finder() const = 0;
};

/// Without a finder, messages are stamped with this process's id.
std::shared_ptr<MessageFactory> make_message_factory(
    const std::shared_ptr<pylon_internal::PidFinder>& finder = nullptr);

}  // namespace pylon

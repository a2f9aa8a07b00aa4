#pragma once

#include <pylon/defaults.h>
#include <pylon/message_factory.h>
#include <pylon/reply.h>
#include <pylon/request.h>
#include <pylon/types.h>

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace pylon {

/// Sends requests to one endpoint, one at a time. Any thread may call it.
///
/// Paths are read as `MessageFactory` describes. A reply is never null, and silence is no
/// exception: the time-out bounds each wait, every request but a post is sent again up to the
/// retry count, and then the client itself answers 408. A negative time-out counts as 0, an unset
/// one as the default, and an infinite one waits without limit.
class Client {
 public:
  virtual ~Client() = default;

  [[nodiscard]] virtual Endpoint url() const = 0;

  virtual std::shared_ptr<const Reply> head(std::string_view path, const Headers& headers,
                                            const tansy::Duration& timeout) const = 0;
  virtual std::shared_ptr<const Reply> get(std::string_view path, const Headers& headers,
                                           const tansy::Duration& timeout) const = 0;
  virtual std::shared_ptr<const Reply> put(std::string_view path, std::string body,
                                           const Headers& headers,
                                           const tansy::Duration& timeout) = 0;
  virtual std::shared_ptr<const Reply> post(std::string_view path, std::string body,
                                            const Headers& headers,
                                            const tansy::Duration& timeout) = 0;
  virtual std::shared_ptr<const Reply> del(std::string_view path, const Headers& headers,
                                           const tansy::Duration& timeout) = 0;

  /// Sends the request's own message as it is; 400 when it holds none.
  virtual std::shared_ptr<const Reply> send(const Request& request,
                                            const tansy::Duration& timeout) = 0;

  /// Writes a document to a stream, piece by piece when the server sends it so, and returns the
  /// last reply. The transfer's keys are left in `headers`. Throws `Exception` when a good reply
  /// has no body.
  virtual std::shared_ptr<const Reply> get(std::string_view path, std::ostream& out,
                                           const Headers& headers,
                                           const tansy::Duration& timeout) const = 0;

  /// Uploads a stream in pieces of 1 MiB and returns the route's reply, or the first bad one.
  /// A stream that fails gives 500, and the route sees nothing. `headers` is written during the
  /// call; when it already names a transfer, the whole stream goes as one request.
  virtual std::shared_ptr<const Reply> put(std::string_view path, std::istream& in,
                                           const Headers& headers,
                                           const tansy::Duration& timeout) = 0;
  virtual std::shared_ptr<const Reply> post(std::string_view path, std::istream& in,
                                            const Headers& headers,
                                            const tansy::Duration& timeout) = 0;

  /// Puts a schema message, as protobuf binary unless the path's query names another format.
  /// Throws `SerdesException`, sending nothing, when it cannot be rendered in that format.
  std::shared_ptr<const Reply> put_from(std::string_view path,
                                        const google::protobuf::Message& content,
                                        const Headers& headers = nullptr,
                                        const tansy::Duration& timeout = default_timeout());

  /// Gets a schema message; null when the reply is bad or its body is no T.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> get_as(
      std::string_view path, const tansy::Duration& timeout = default_timeout()) const {
    const auto reply = get(path, nullptr, timeout);
    return reply->good() ? reply->template as<T>() : nullptr;
  }
};

/// Connects in the background, so no server need exist yet. Returns null, after an error line,
/// when there is no messaging subsystem; throws `zmq::error_t` when ZeroMQ refuses
/// the socket or the endpoint. Once `stop` is requested, every wait ends early with 408.
std::shared_ptr<Client> make_client(const Endpoint& endpoint, unsigned int retries,
                                    const std::shared_ptr<MessageFactory>& factory,
                                    std::stop_token stop = {});

/// A client for the ipc socket at a path; null too when the path makes no URI.
std::shared_ptr<Client> make_client(const std::filesystem::path& path, unsigned int retries,
                                    const std::shared_ptr<MessageFactory>& factory);

/// A client for the relay's request endpoint. Throws `Exception` when the settings name none.
std::shared_ptr<Client> make_client(unsigned int retries,
                                    const std::shared_ptr<MessageFactory>& factory);

}  // namespace pylon

#pragma once

#include <pylon/message_factory.h>
#include <pylon/types.h>

#include <filesystem>
#include <memory>

namespace pylon {

/// A client for callers that build their own messages. It waits and retries as `Client` does.
class RawClient {
 public:
  virtual ~RawClient() = default;

  [[nodiscard]] virtual Endpoint url() const = 0;

  /// Sends the message as it is and returns the answer's status, 408 when none came. A good
  /// answer replaces the message.
  virtual Status visit(Message& message, const tansy::Duration& timeout) = 0;
};

/// These fail as the matching forms of `make_client` do.
std::shared_ptr<RawClient> make_raw_client(const Endpoint& endpoint, unsigned int retries,
                                           const std::shared_ptr<MessageFactory>& factory);
std::shared_ptr<RawClient> make_raw_client(const std::filesystem::path& path, unsigned int retries,
                                           const std::shared_ptr<MessageFactory>& factory);

}  // namespace pylon

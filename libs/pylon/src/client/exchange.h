#pragma once

#include <pylon/message_factory.h>
#include <pylon/provider_registration.h>
#include <pylon/reply.h>
#include <pylon/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <zmq.hpp>

namespace pylon::pylon_internal {

/// How long a time-out lets us wait; nothing when it sets no limit. A negative time-out counts as
/// 0 and an unset one as the default.
std::optional<std::chrono::milliseconds> wait_limit(const tansy::Duration& timeout);

/// The endpoint of the ipc socket at a path; null, after an error line that names the kind of
/// client, when that is no URI.
Endpoint ipc_endpoint(const std::filesystem::path& path, std::string_view client_kind);

/// A reply that we make ourselves, with a status and nothing else.
std::shared_ptr<const Reply> status_reply(const MessageFactory& factory, Status status);

/// The REQ socket behind a client, with its waits, retries and counters.
class Exchange {
 public:
  /// Registers the provider of that topic and instance. Throws `zmq::error_t` when the socket
  /// cannot be made.
  Exchange(std::shared_ptr<zmq::context_t> context, Endpoint endpoint, unsigned int retries,
           std::shared_ptr<MessageFactory> factory, const std::string& topic, int instance,
           std::stop_token stop = {});

  [[nodiscard]] const Endpoint& endpoint() const { return endpoint_; }
  [[nodiscard]] const MessageFactory& factory() const { return *factory_; }

  /// Sends a request, again after each silence unless it is a post, and returns the reply or 408.
  std::shared_ptr<const Reply> run(const Message& request, const tansy::Duration& timeout);

  /// Like `run`, for a request that must not reach the server twice.
  std::shared_ptr<const Reply> run_once(const Message& request, const tansy::Duration& timeout);

 private:
  [[nodiscard]] zmq::socket_t create_socket() const;
  std::shared_ptr<const Reply> run(const Message& request, const tansy::Duration& timeout,
                                   unsigned int retries);
  std::shared_ptr<const Reply> ask(const Message& request, const tansy::Duration& timeout,
                                   unsigned int retries);
  std::shared_ptr<const Reply> read_reply(zmq::socket_t& socket, const Message& request,
                                          const tansy::Duration& timeout) const;

  std::shared_ptr<zmq::context_t> context_;
  Endpoint endpoint_;
  unsigned int retries_;
  std::shared_ptr<MessageFactory> factory_;
  std::stop_token stop_;
  ProviderRegistration provider_;
  std::shared_ptr<tansy::Counter> errors_ = provider_.add_error_counter("err");
  std::shared_ptr<tansy::Counter> received_ = provider_.add_counter("rx");
  std::shared_ptr<tansy::Counter> sent_ = provider_.add_counter("tx");
  std::mutex mutex_;
  zmq::socket_t idle_socket_;  // closed after an exchange that failed
};

}  // namespace pylon::pylon_internal

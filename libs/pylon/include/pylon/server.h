#pragma once

#include <pylon/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pylon {

class Message;
class MessageFactory;
class Route;

/// Reads the parameters of a call message and fills in its result.
using RemoteCall = std::function<void(Message&)>;

/// Serves requests and published messages from its construction to its destruction.
/// Every operation may be called from any thread, handlers included.
class Server {
 public:
  virtual ~Server() = default;

  virtual void suppress_add_remote_call_warning() = 0;

  /// Primes the route and appends it; the first route that accepts a request answers it.
  /// Returns false when its name is taken.
  virtual bool add(const std::shared_ptr<Route>& route) = 0;

  /// Throws Exception when a number below 100 is taken. A higher one waits behind its namesake.
  virtual void add(std::uint32_t method_number, const RemoteCall& call) = 0;

  /// A handler that is running finishes its call. The index route cannot be removed.
  virtual void del(const std::string& route_name) = 0;
  virtual void del(std::uint32_t method_number) = 0;

  /// Removes every remote call and every route but the index.
  virtual void clear() = 0;
};

/// Starts a server on `uris` that also takes what is published at `pubsub_uri`, if that is not
/// null. It has a single thread when `workers` is 1 or `uris` is empty.
///
/// Returns null when there is no subsystem, or for endpoints without workers. A server that
/// cannot bind is returned all the same, after logging that and waiting 25 seconds for its start.
[[nodiscard]] std::shared_ptr<Server> make_server(
    std::uint64_t workers, const std::shared_ptr<const tansy::Dictionary>& settings,
    const Endpoints& uris, const Endpoint& pubsub_uri,
    const std::shared_ptr<MessageFactory>& factory);

/// A server with a single thread.
[[nodiscard]] std::shared_ptr<Server> make_server(
    const std::shared_ptr<const tansy::Dictionary>& settings, const Endpoints& uris,
    const Endpoint& pubsub_uri, const std::shared_ptr<MessageFactory>& factory);

/// A server that only takes published puts and deletes.
[[nodiscard]] std::shared_ptr<Server> make_subscriber(
    const std::shared_ptr<const tansy::Dictionary>& settings, const Endpoint& pubsub_uri,
    const std::shared_ptr<MessageFactory>& factory);

}  // namespace pylon

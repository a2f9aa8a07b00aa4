#pragma once

#include <pylon/types.h>
#include <tansy/lazy.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tansy {
class Queue;
}

namespace zmq {
class context_t;
}

namespace pylon {

class Server;

/// Makes a work queue refuse more than 10 items within a second and more than 100 pending.
void add_default_limits(tansy::Queue& queue);

/// The root of a process's messaging: it owns the ZeroMQ context, the settings, the queue for
/// deferred work and the servers started through it. The first one made is the registered one,
/// without which no client, publisher or server can be made.
///
/// The add operations and `servers` belong to the thread that sets the process up.
class ZmqSubsystem {
 public:
  using QueueInit = std::function<void(tansy::Queue&)>;

  /// What others borrow from a subsystem. The shares stay valid after it is destroyed.
  struct Shares {
    std::shared_ptr<zmq::context_t> context;
    std::shared_ptr<tansy::Dictionary> settings;
    std::shared_ptr<tansy::Lazy<tansy::Queue>> queue;
  };

  /// Null settings stand for none. `queue_init` is called with the work queue when that is first
  /// needed; an empty function leaves the queue without limits.
  explicit ZmqSubsystem(const std::shared_ptr<tansy::Dictionary>& settings,
                        const QueueInit& queue_init = add_default_limits);
  ZmqSubsystem(const ZmqSubsystem&) = delete;
  ZmqSubsystem& operator=(const ZmqSubsystem&) = delete;
  virtual ~ZmqSubsystem();

  /// The registered subsystem, or null. A thread that may outlive it uses `shares` instead.
  static ZmqSubsystem* self();
  /// The registered subsystem's shares, if there is one. Safe while another thread destroys it.
  static std::optional<Shares> shares();
  /// Like `shares`, but logs that the named maker cannot work when there is no subsystem.
  static std::optional<Shares> shares_for(std::string_view maker);

  static std::string name();
  /// The ZeroMQ version that this library was built against, such as "4.3.4".
  static std::string version();

  [[nodiscard]] std::shared_ptr<zmq::context_t> ctx() const { return shares_.context; }
  [[nodiscard]] std::shared_ptr<tansy::Dictionary> settings() const { return shares_.settings; }
  [[nodiscard]] std::shared_ptr<tansy::Lazy<tansy::Queue>> queue() const { return shares_.queue; }
  /// The servers started through this subsystem, oldest first.
  [[nodiscard]] std::vector<std::shared_ptr<Server>> servers() const { return servers_; }

  /// Each starts a server (see `make_server`), keeps it and returns it; a refused one is null and
  /// is not kept. Without `workers` it has a single thread. Without `sub_uri` it subscribes at the
  /// setting "relay_pub", if there is one; a null `sub_uri` means no subscription.
  std::shared_ptr<Server> add_server(const Endpoint& uri);
  std::shared_ptr<Server> add_server(const Endpoints& endpoints);
  std::shared_ptr<Server> add_server(const Endpoints& endpoints, const Endpoint& sub_uri);
  std::shared_ptr<Server> add_server(std::uint64_t workers, const Endpoint& uri);
  std::shared_ptr<Server> add_server(std::uint64_t workers, const Endpoints& endpoints);
  std::shared_ptr<Server> add_server(std::uint64_t workers, const Endpoints& endpoints,
                                     const Endpoint& sub_uri);

  /// Starts a server that only takes publications. Without `uri` it subscribes at the setting
  /// "relay_pub", and throws `Exception` when that is missing.
  std::shared_ptr<Server> add_subscriber();
  std::shared_ptr<Server> add_subscriber(const Endpoint& uri);

  /// Starts a broker (see `make_router`), in the way of `add_server`.
  std::shared_ptr<Server> add_router(const Endpoints& endpoints);
  std::shared_ptr<Server> add_router(const Endpoints& endpoints, const Endpoint& sub_uri);

 private:
  [[nodiscard]] Endpoint relay_if_named() const;
  std::shared_ptr<Server> keep(std::shared_ptr<Server> server);

  Shares shares_;
  std::vector<std::shared_ptr<Server>> servers_;
};

}  // namespace pylon

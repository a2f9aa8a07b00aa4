#pragma once

#include <pylon/route.h>
#include <pylon/routes/index_route.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

namespace pylon::pylon_internal {

/// A server's routes, in the order of adding, behind the index route. Safe for any thread.
///
/// A handler runs under its route's own mutex and without the list's lock, so it may change the
/// list, and different routes run side by side.
class RouteList {
 public:
  /// `on_change` is called after each successful add and after each del, but not after a clear.
  RouteList(std::shared_ptr<const tansy::Dictionary> settings,
            std::shared_ptr<tansy::Provider> provider, std::function<void()> on_change);

  /// Primes the route, then returns false when its name is taken.
  bool add(const std::shared_ptr<Route>& route);
  void del(const std::string& name);
  void clear();

  /// Calls `handle` with the first route that accepts the request, if there is one.
  void invoke(Context& context, const std::function<void(Route&)>& handle) const;

  /// Hands a published put or delete to every route that allows the method and accepts it.
  /// Returns whether there was one.
  bool invoke(Context& context) const;

  /// What a subscriber must subscribe to for these routes.
  [[nodiscard]] std::set<std::string> topics() const;

 private:
  struct LockableRoute {
    explicit LockableRoute(std::shared_ptr<Route> locked) : route(std::move(locked)) {}

    const std::shared_ptr<Route> route;
    std::mutex mutex;
  };
  // Shared, so that a route that is deleted during a call outlives the call.
  using Entry = std::shared_ptr<LockableRoute>;

  struct Recipient {
    Entry entry;
    std::shared_ptr<tansy::Dictionary> params;
  };

  [[nodiscard]] std::vector<Entry>::const_iterator find(const std::string& name) const;
  [[nodiscard]] Entry first_to_accept(Context& context) const;
  [[nodiscard]] std::vector<Recipient> recipients_of(Context& context) const;
  void refresh_index();

  const std::shared_ptr<const tansy::Dictionary> settings_;
  const std::shared_ptr<tansy::Provider> provider_;
  const std::function<void()> on_change_;
  const std::shared_ptr<IndexRoute> index_route_ = std::make_shared<IndexRoute>();
  mutable std::shared_mutex lock_;
  std::vector<Entry> entries_;
};

}  // namespace pylon::pylon_internal

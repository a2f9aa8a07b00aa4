#pragma once

#include <pylon/route.h>
#include <pylon/routing.pb.h>

#include <memory>
#include <mutex>
#include <vector>

namespace pylon {

/// The base of routes that answer with a list of routes.
class IndexRouteBase : public Route {
 public:
  using Route::Route;

  /// Replies in the first of JSON, protobuf and text that the request accepts; by default as text.
  static void render(Context& context, const RoutingDetails& details);
};

/// Answers GET "/index" with a server's routes. "complete=true" asks for concrete paths in place
/// of the patterns.
class IndexRoute : public IndexRouteBase {
 public:
  IndexRoute();

  /// Replaces the list, from any thread. It does not keep the routes alive.
  void init(const std::vector<std::shared_ptr<const Route>>& routes);

  void get(Context& context) const override;

 private:
  [[nodiscard]] std::vector<std::weak_ptr<const Route>> routes() const;

  mutable std::mutex mutex_;
  std::vector<std::weak_ptr<const Route>> routes_;
};

}  // namespace pylon

#pragma once

#include <pylon/access.pb.h>
#include <pylon/context.h>
#include <pylon/provider_registration.h>
#include <pylon/route_pattern.h>
#include <tansy/provider.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pylon {

/// A named handler of request paths. A subclass overrides the methods that it offers.
///
/// A server runs one handler of a route at a time. It presets the reply to 204 without a body,
/// answers a MessageException with its status and text, and any other exception with 500.
class Route {
 public:
  /// `methods` is a comma-separated list of get, head, put, post and del (or delete); get implies
  /// head. Throws Exception for any other word.
  Route(const std::string& name, const std::string& methods, Access access);
  Route(const std::string& name, const std::string& methods, const RoutePattern& pattern,
        Access access);
  Route(const std::string& name, const std::string& methods,
        const std::vector<RoutePattern>& patterns, Access access);
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;
  virtual ~Route();

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const std::vector<RoutePattern>& patterns() const { return patterns_; }
  [[nodiscard]] Access access() const { return access_; }
  [[nodiscard]] bool allows_head() const { return allows_head_; }
  [[nodiscard]] bool allows_get() const { return allows_get_; }
  [[nodiscard]] bool allows_put() const { return allows_put_; }
  [[nodiscard]] bool allows_post() const { return allows_post_; }
  [[nodiscard]] bool allows_del() const { return allows_del_; }
  [[nodiscard]] const std::shared_ptr<tansy::Provider>& provider() const;

  /// The settings of the server that the route was last added to; null before that.
  [[nodiscard]] std::shared_ptr<const tansy::Dictionary> settings() const;

  /// Whether the route takes the request. If so, the context's parameters are set: a header
  /// overrides a path variable, which overrides a query value.
  [[nodiscard]] bool accept(Context& context) const;

  /// A private route serves only requests that name the serving process as their sender.
  [[nodiscard]] bool is_access_allowed(const Context& context) const;

  /// One concrete path for each pattern that has one.
  [[nodiscard]] virtual std::vector<std::string> complete_patterns() const;

  /// Called by each server that the route is added to. Throws what RoutePattern::prime throws.
  virtual void prime(const std::shared_ptr<const tansy::Dictionary>& settings);

  /// True for a route that wants each chunk of an upload; otherwise the server gathers them.
  [[nodiscard]] virtual bool supports_chunked_transfer() const;

  /// Runs get() and answers with the body's "Content-Length" in place of the body.
  virtual void head(Context& context) const;

  /// Unless overridden, these throw MessageException with status 501.
  virtual void get(Context& context) const;
  virtual void put(Context& context);
  virtual void post(Context& context);
  virtual void del(Context& context);

 private:
  void allow(const std::string& method);

  std::string name_;
  std::vector<RoutePattern> patterns_;
  bool allows_head_ = false;
  bool allows_get_ = false;
  bool allows_put_ = false;
  bool allows_post_ = false;
  bool allows_del_ = false;
  Access access_;
  pylon_internal::ProviderRegistration provider_;
  std::shared_ptr<tansy::Counter> accept_counter_;
  mutable std::mutex settings_mutex_;
  std::shared_ptr<const tansy::Dictionary> settings_;
};

/// Adds the route to every server that the subsystem has now, and returns its name.
/// Throws Exception when there is no subsystem.
std::string add_route(const std::shared_ptr<Route>& route);

/// Removes the route from every server. Without a subsystem it only warns.
void del_route(const std::string& name);

/// Clears every server. Without a subsystem it only warns.
void clear_routes();

}  // namespace pylon

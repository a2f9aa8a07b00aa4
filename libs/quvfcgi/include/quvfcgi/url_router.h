#pragma once

#include <quvfcgi/route_pattern.h>

#include <unordered_map>
#include <utility>
#include <vector>

using HttpRoutes = std::vector<std::pair<RoutePattern, HttpRequestHandler>>;

/// Throws 404.
void DefaultDefaultHandler(HttpContext& context);

/// Hands a request to a route that matches the rest of its URI. Which of several matching routes
/// that is, is not defined.
class UrlRouterImpl {
 public:
  explicit UrlRouterImpl(HttpRequestHandler default_handler = DefaultDefaultHandler,
                         const HttpRoutes& routes = {});
  explicit UrlRouterImpl(const HttpRoutes& routes) : UrlRouterImpl(DefaultDefaultHandler, routes) {}

  /// A route of the same text and method keeps the handler it has.
  void AddRoute(RoutePattern pattern, HttpRequestHandler handler);

  std::vector<std::pair<std::string, HttpRequestMethod>> GetRoutePaths() const;

  void operator()(HttpContext& context) const;

 private:
  struct SameRoute {
    bool operator()(const RoutePattern& left, const RoutePattern& right) const {
      return left == right && left.method() == right.method();
    }
  };

  HttpRequestHandler default_handler_;
  std::unordered_map<RoutePattern, HttpRequestHandler, std::hash<RoutePattern>, SameRoute> routes_;
};

HttpRequestHandler UrlRouter(HttpRequestHandler default_handler, const HttpRoutes& routes);
HttpRequestHandler UrlRouter(const HttpRoutes& routes);

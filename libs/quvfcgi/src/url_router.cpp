#include <quvfcgi/url_router.h>

void DefaultDefaultHandler(HttpContext& context) {
  throw FcgiException::Format(404, "Handler for '%s' not defined", context.getFullURI().c_str());
}

UrlRouterImpl::UrlRouterImpl(HttpRequestHandler default_handler, const HttpRoutes& routes)
    : default_handler_(std::move(default_handler)), routes_(routes.begin(), routes.end()) {}

void UrlRouterImpl::AddRoute(RoutePattern pattern, HttpRequestHandler handler) {
  routes_.emplace(std::move(pattern), std::move(handler));
}

std::vector<std::pair<std::string, HttpRequestMethod>> UrlRouterImpl::GetRoutePaths() const {
  std::vector<std::pair<std::string, HttpRequestMethod>> paths;
  for (const auto& [route, handler] : routes_) paths.emplace_back(route.pattern(), route.method());
  return paths;
}

void UrlRouterImpl::operator()(HttpContext& context) const {
  const auto uri = context.getUnprocessedURI();
  for (const auto& [route, handler] : routes_) {
    if (route.tryMatch(context, uri, true)) return handler(context);
  }
  default_handler_(context);
}

HttpRequestHandler UrlRouter(HttpRequestHandler default_handler, const HttpRoutes& routes) {
  return UrlRouterImpl(std::move(default_handler), routes);
}

HttpRequestHandler UrlRouter(const HttpRoutes& routes) { return UrlRouterImpl(routes); }

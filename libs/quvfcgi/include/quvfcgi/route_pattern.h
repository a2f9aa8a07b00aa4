#pragma once

#include <quvfcgi/http_context.h>

#include <memory>
#include <string>
#include <vector>

/// Whether a pattern must be anchored at both ends.
enum class BaseRoute { no, yes };

/// A request method and a regular expression whose (?P<name>...) groups become URL parameters.
class RoutePattern {
 public:
  /// Throws std::runtime_error for a bad expression, or for a base route without its anchors.
  RoutePattern(std::string pattern, HttpRequestMethod method, BaseRoute base);

  /// Searches the URI. With `consume` a match stores its groups and marks its length as processed.
  bool tryMatch(HttpContext& context, const std::string& uri, bool consume) const;

  const std::string& pattern() const { return pattern_; }
  HttpRequestMethod method() const { return method_; }

  /// Compares the texts alone.
  bool operator==(const RoutePattern& other) const { return pattern_ == other.pattern_; }

 private:
  struct Expression;

  HttpRequestMethod method_;
  std::string pattern_;
  std::vector<std::string> group_names_;
  std::shared_ptr<const Expression> regex_;
};

template <>
struct std::hash<RoutePattern> {
  std::size_t operator()(const RoutePattern& route) const;
};

/// An anchored pattern for every method.
RoutePattern operator""_rp(const char* text);
RoutePattern operator""_rp(const char* text, std::size_t length);

#include <quvfcgi/route_pattern.h>
#include <tansy/log.h>

#include <boost/container_hash/hash.hpp>
#include <boost/xpressive/xpressive_dynamic.hpp>

namespace xp = boost::xpressive;

struct RoutePattern::Expression {
  // Without single_line the anchors would also match at a line break inside the URI.
  explicit Expression(const std::string& text)
      : compiled(xp::sregex::compile(text, xp::regex_constants::single_line)) {}

  xp::sregex compiled;
};

namespace {

std::vector<std::string> named_groups(const std::string& pattern) {
  const auto group = xp::sregex::compile(R"(\?P<(\w+)>)");
  std::vector<std::string> names;
  for (xp::sregex_iterator match(pattern.begin(), pattern.end(), group), end; match != end;
       ++match) {
    names.push_back(match->str(1));
  }
  return names;
}

}  // namespace

RoutePattern::RoutePattern(std::string pattern, HttpRequestMethod method, BaseRoute base)
    : method_(method),
      pattern_(std::move(pattern)),
      group_names_(named_groups(pattern_)),
      regex_(std::make_shared<Expression>(pattern_)) {
  if (base == BaseRoute::yes && !(pattern_.starts_with('^') && pattern_.ends_with('$'))) {
    throw std::runtime_error(tansy::trace_error(
        tansy::here(),
        "Invalid HTTP route pattern, should start with ^ and end with $: ", pattern_));
  }
}

bool RoutePattern::tryMatch(HttpContext& context, const std::string& uri, bool consume) const {
  if (method_ != HttpRequestMethod::Any && context.getRequestMethod() != method_) return false;
  xp::smatch match;
  if (!xp::regex_search(uri, match, regex_->compiled)) return false;
  if (consume) {
    for (const auto& name : group_names_) context.setUrlParam(name, match[name].str());
    context.addProcessed(match.length());
  }
  return true;
}

std::size_t std::hash<RoutePattern>::operator()(const RoutePattern& route) const {
  std::size_t seed = 0;
  boost::hash_combine(seed, route.pattern());
  boost::hash_combine(seed, route.method());
  return seed;
}

RoutePattern operator""_rp(const char* text) {
  return {text, HttpRequestMethod::Any, BaseRoute::yes};
}

RoutePattern operator""_rp(const char* text, std::size_t length) {
  return {std::string(text, length), HttpRequestMethod::Any, BaseRoute::yes};
}

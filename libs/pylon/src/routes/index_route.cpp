#include <pylon/routes/index_route.h>
#include <tansy/text.h>

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <sstream>

namespace pylon {
namespace {

constexpr int access_width = 8;
constexpr std::size_t gap_after_methods = 3;

struct Row {
  std::string access;
  std::string methods;
  std::string pattern;
};

RoutingDetail describe(const Route& route, bool complete) {
  RoutingDetail detail;
  detail.set_access(route.access());
  if (route.allows_head()) detail.add_methods(RoutingDetail::Head);
  if (route.allows_get()) detail.add_methods(RoutingDetail::Get);
  if (route.allows_put()) detail.add_methods(RoutingDetail::Put);
  if (route.allows_post()) detail.add_methods(RoutingDetail::Post);
  if (route.allows_del()) detail.add_methods(RoutingDetail::Del);
  if (complete) {
    for (const auto& path : route.complete_patterns()) detail.add_patterns(path);
  } else {
    for (const auto& pattern : route.patterns()) detail.add_patterns(pattern.str());
  }
  return detail;
}

std::string methods_text(const RoutingDetail& detail) {
  std::vector<std::string> names;
  for (const int method : detail.methods()) names.push_back(RoutingDetail::Method_Name(method));
  auto text = tansy::join(names, ",");
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string to_table(const RoutingDetails& details) {
  std::vector<Row> rows;
  std::size_t methods_width = 0;
  for (const auto& detail : details.details()) {
    for (const auto& pattern : detail.patterns()) {
      rows.push_back(
          {tansy::to_lower(Access_Name(detail.access())), methods_text(detail), pattern});
      methods_width = std::max(methods_width, rows.back().methods.size() + gap_after_methods);
    }
  }
  std::ranges::stable_sort(rows, {}, &Row::pattern);
  return tansy::join(rows, "\n", [&](const Row& row) {
    std::ostringstream line;
    line << std::left << std::setw(access_width) << row.access
         << std::setw(static_cast<int>(methods_width)) << row.methods << '"' << row.pattern << '"';
    return line.str();
  });
}

}  // namespace

void IndexRouteBase::render(Context& context, const RoutingDetails& details) {
  for (const Format format : context.request.formats()) {
    if (format == Json) return context.reply.set_reply_json(details);
    if (format == Proto || format == Bin) return context.reply.set_reply_proto(details, Proto);
    if (format == Text) break;
  }
  context.reply.set_reply_text(to_table(details));
}

IndexRoute::IndexRoute() : IndexRouteBase("index", "get", RoutePattern("/index"), Public) {}

void IndexRoute::init(const std::vector<std::shared_ptr<const Route>>& routes) {
  const std::lock_guard lock(mutex_);
  routes_.assign(routes.begin(), routes.end());
}

void IndexRoute::get(Context& context) const {
  const bool complete = context.params->get_bool("complete", false);
  RoutingDetails details;
  for (const auto& listed : routes()) {
    if (const auto route = listed.lock()) *details.add_details() = describe(*route, complete);
  }
  render(context, details);
}

std::vector<std::weak_ptr<const Route>> IndexRoute::routes() const {
  const std::lock_guard lock(mutex_);
  return routes_;
}

}  // namespace pylon

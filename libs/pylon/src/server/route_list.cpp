#include "server/route_list.h"

#include <pylon/path_text.h>
#include <tansy/log.h>

#include <algorithm>
#include <utility>

namespace pylon::pylon_internal {

RouteList::RouteList(std::shared_ptr<const tansy::Dictionary> settings,
                     std::shared_ptr<tansy::Provider> provider, std::function<void()> on_change)
    : settings_(std::move(settings)),
      provider_(std::move(provider)),
      on_change_(std::move(on_change)),
      entries_{std::make_shared<LockableRoute>(index_route_)} {}

bool RouteList::add(const std::shared_ptr<Route>& route) {
  const std::unique_lock lock(lock_);
  route->prime(settings_);
  if (find(route->name()) != entries_.end()) {
    tansy::log_error(provider_, tansy::here(), "cannot add route; duplicate name: ", route->name());
    return false;
  }
  tansy::log_debug(provider_, tansy::here(), "add route: ", route->name());
  entries_.push_back(std::make_shared<LockableRoute>(route));
  refresh_index();
  on_change_();
  return true;
}

void RouteList::del(const std::string& name) {
  Entry removed;  // released after the lock: a route's destructor may wait for its work
  const std::unique_lock lock(lock_);
  if (const auto found = find(name); found != entries_.end() && (*found)->route != index_route_) {
    tansy::log_debug(provider_, tansy::here(), "del route: ", name);
    removed = *found;
    entries_.erase(found);
  }
  refresh_index();
  on_change_();
}

void RouteList::clear() {
  std::vector<Entry> removed;
  const std::unique_lock lock(lock_);
  removed = entries_;
  entries_.resize(1);
  refresh_index();
}

void RouteList::invoke(Context& context, const std::function<void(Route&)>& handle) const {
  if (const auto entry = first_to_accept(context)) {
    const std::lock_guard lock(entry->mutex);
    handle(*entry->route);
  }
}

bool RouteList::invoke(Context& context) const {
  const auto handler = context.request.message()->has_put() ? &Route::put : &Route::del;
  const auto recipients = recipients_of(context);
  for (const auto& [entry, params] : recipients) {
    context.params = params;
    const std::lock_guard lock(entry->mutex);
    std::invoke(handler, *entry->route, context);
  }
  return !recipients.empty();
}

std::set<std::string> RouteList::topics() const {
  const std::shared_lock lock(lock_);
  std::set<std::string> topics;
  for (const auto& entry : entries_) {
    for (const auto& pattern : entry->route->patterns()) topics.insert(to_topic(pattern.str()));
  }
  return topics;
}

std::vector<RouteList::Entry>::const_iterator RouteList::find(const std::string& name) const {
  return std::ranges::find_if(entries_,
                              [&](const Entry& entry) { return entry->route->name() == name; });
}

RouteList::Entry RouteList::first_to_accept(Context& context) const {
  const std::shared_lock lock(lock_);
  const auto found = std::ranges::find_if(
      entries_, [&](const Entry& entry) { return entry->route->accept(context); });
  return found == entries_.end() ? nullptr : *found;
}

std::vector<RouteList::Recipient> RouteList::recipients_of(Context& context) const {
  const bool is_put = context.request.message()->has_put();
  const std::shared_lock lock(lock_);
  std::vector<Recipient> recipients;
  for (const auto& entry : entries_) {
    const Route& route = *entry->route;
    if ((is_put ? route.allows_put() : route.allows_del()) && route.accept(context)) {
      recipients.push_back({entry, context.params});
    }
  }
  return recipients;
}

void RouteList::refresh_index() {
  std::vector<std::shared_ptr<const Route>> routes;
  for (const auto& entry : entries_) routes.push_back(entry->route);
  index_route_->init(routes);
}

}  // namespace pylon::pylon_internal

#include <pylon/header_names.h>
#include <pylon/refuse.h>
#include <pylon/route.h>
#include <pylon/server.h>
#include <pylon/subsystem.h>
#include <tansy/log.h>
#include <tansy/text.h>
#include <tansy/uri.h>

#include <algorithm>

namespace pylon {
namespace {

void merge_hdrs_params(const Message& request, tansy::Dictionary& params) {
  const Head* head = pylon_internal::find_head(request);
  if (!head) {
    tansy::log_error(tansy::here(),
                     "pylon merge_hdrs_params unknown msg type: ", to_string(request));
    return;
  }
  for (const auto& param : head->params()) {
    if (params.has(param.key())) continue;
    params.set(param.key(), tansy::decode_uri_component(param.value(), /*plus_as_space=*/true));
  }
  for (const auto& header : head->headers()) {
    // A resource decides by the path whether its payload may be logged, so no sender may set it.
    if (header.key() == path_param || header.key() == pattern_param) continue;
    params.set(header.key(), header.value());
  }
}

Request as_get(const Request& request) {
  const auto message = std::make_shared<Message>();
  *message->mutable_get()->mutable_head() = request.head();
  return Request(message);
}

[[noreturn]] void not_implemented(const Route& route, std::string_view method) {
  refuse(route.provider(), NotImplemented, tansy::cat(method, " method not implemented"));
}

}  // namespace

Route::Route(const std::string& name, const std::string& methods, Access access)
    : Route(name, methods, std::vector<RoutePattern>{}, access) {}

Route::Route(const std::string& name, const std::string& methods, const RoutePattern& pattern,
             Access access)
    : Route(name, methods, std::vector{pattern}, access) {}

Route::Route(const std::string& name, const std::string& methods,
             const std::vector<RoutePattern>& patterns, Access access)
    : name_(name),
      patterns_(patterns),
      access_(access),
      provider_("route", name),
      accept_counter_(provider_.add_counter("accept")) {
  for (const auto& method : tansy::split(methods, ",", /*keep_empty=*/true, /*trim=*/true)) {
    allow(method);
  }
}

Route::~Route() = default;

void Route::allow(const std::string& method) {
  if (method == "get") {
    allows_get_ = allows_head_ = true;
  } else if (method == "head") {
    allows_head_ = true;
  } else if (method == "put") {
    allows_put_ = true;
  } else if (method == "post") {
    allows_post_ = true;
  } else if (method == "del" || method == "delete") {
    allows_del_ = true;
  } else {
    throw Exception(tansy::trace_error(provider(), tansy::here(), "route[", name_,
                                       "] unknown method: ", method));
  }
}

const std::shared_ptr<tansy::Provider>& Route::provider() const { return provider_.get(); }

std::shared_ptr<const tansy::Dictionary> Route::settings() const {
  const std::lock_guard lock(settings_mutex_);
  return settings_;
}

bool Route::accept(Context& context) const {
  if (!is_access_allowed(context)) return false;
  const std::string& path = context.request.path();
  const auto pattern = std::ranges::find_if(
      patterns_, [&](const RoutePattern& candidate) { return candidate.match(path); });
  if (pattern == patterns_.end()) return false;
  context.params = pattern->parse(path);
  if (const auto& message = context.request.message()) merge_hdrs_params(*message, *context.params);
  accept_counter_->inc();
  return true;
}

bool Route::is_access_allowed(const Context& context) const {
  if (access_ == Public) return true;
  try {
    const Head& head = context.request.head();
    return head.has_from() && head.from().pid() == context.pid;
  } catch (const Exception&) {
    tansy::log_warn(provider(), tansy::here(), "is_access_allowed: bad request");
    return false;
  }
}

std::vector<std::string> Route::complete_patterns() const {
  std::vector<std::string> paths;
  for (const auto& pattern : patterns_) {
    if (const auto path = pattern.default_pattern()) {
      paths.push_back(*path);
    } else {
      tansy::log_debug(tansy::here(), "no completion for pattern: ", pattern.str());
    }
  }
  return paths;
}

void Route::prime(const std::shared_ptr<const tansy::Dictionary>& settings) {
  const std::lock_guard lock(settings_mutex_);
  settings_ = settings;
  for (auto& pattern : patterns_) pattern.prime(settings);
}

bool Route::supports_chunked_transfer() const { return false; }

void Route::head(Context& context) const {
  if (context.request.message()) context.request = as_get(context.request);
  get(context);
  Reply& reply = context.reply;
  const auto length = reply.has_data() ? reply.data().size() : 0;
  reply.set_header(content_length_header, std::to_string(length));
  reply.message()->mutable_response()->clear_body();
}

void Route::get(Context&) const { not_implemented(*this, "get/head"); }
void Route::put(Context&) { not_implemented(*this, "put"); }
void Route::post(Context&) { not_implemented(*this, "post"); }
void Route::del(Context&) { not_implemented(*this, "del"); }

std::string add_route(const std::shared_ptr<Route>& route) {
  const auto* subsystem = ZmqSubsystem::self();
  if (!subsystem) {
    throw Exception(tansy::trace_error(tansy::here(), "cannot add route: ", route->name(),
                                       "; pylon not initialized"));
  }
  for (const auto& server : subsystem->servers()) server->add(route);
  return route->name();
}

void del_route(const std::string& name) {
  const auto* subsystem = ZmqSubsystem::self();
  if (!subsystem) {
    tansy::log_warn(tansy::here(), "cannot del route: ", name,
                    "; pylon not / no longer initialized");
    return;
  }
  for (const auto& server : subsystem->servers()) server->del(name);
}

void clear_routes() {
  const auto* subsystem = ZmqSubsystem::self();
  if (!subsystem) {
    tansy::log_warn(tansy::here(), "cannot clear_routes; pylon not / no longer initialized");
    return;
  }
  for (const auto& server : subsystem->servers()) server->clear();
}

}  // namespace pylon

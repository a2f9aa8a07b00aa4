#include "server/router_impl.h"

#include <pylon/client.h>
#include <pylon/defaults.h>
#include <pylon/framing.h>
#include <pylon/header_names.h>
#include <pylon/subsystem.h>
#include <tansy/log.h>
#include <tansy/uri.h>
#include <tansy/uuid.h>

#include <atomic>

#include "server/failure.h"

namespace pylon {
namespace {

constexpr std::uint64_t worker_count = 3;
// The broker gives up a little before the client does, so that its 408 still arrives.
constexpr std::int64_t forwarding_margin_ms = 500;
constexpr std::int64_t short_timeout_ms = 1000;

std::atomic<int> next_instance = 0;

bool verbose_is_on() { return tansy::is_logging_allowed(tansy::TraceLevel::verbose); }

std::shared_ptr<Server> required(std::shared_ptr<Server> inner_server) {
  if (!inner_server)
    throw Exception(tansy::trace_error(tansy::here(), "cannot make the router's server"));
  return inner_server;
}

}  // namespace

RouterImpl::RouterImpl(const std::shared_ptr<zmq::context_t>& context,
                       const std::shared_ptr<const tansy::Dictionary>& settings,
                       const Endpoints& uris, const Endpoint& pubsub_uri,
                       const std::shared_ptr<MessageFactory>& factory,
                       const std::filesystem::path& run_directory)
    : provider_("zmq.router", std::to_string(next_instance++)),
      factory_(factory),
      services_{run_directory, uris,
                tansy::make_uri("inproc://router_server/" + tansy::make_uuid().to_string())},
      server_(required(make_server(settings, {services_.inner_server}, pubsub_uri, factory))),
      front_(uris, provider_.get(), "router"),
      pool_(context, front_,
            {.workers = worker_count,
             .thread_name = "thread",
             .provider = provider_.get(),
             .errors = nullptr,
             .serve = [this](zmq::socket_t& socket) { serve(socket); },
             .on_listening = nullptr}) {}

void RouterImpl::serve(zmq::socket_t& socket) const {
  const auto& provider = provider_.get();
  const auto frames = pylon_internal::receive_frames(socket);
  if (frames.empty())
    return tansy::log_warn(provider, tansy::here(), "failed to read request from client");
  Request request(pylon_internal::parse_request(*factory_, frames));
  if (verbose_is_on()) tansy::log_verbose(provider, tansy::here(), "rx: ", request.to_string());
  const auto reply = answer(request);
  if (pylon_internal::send_msg(socket, *reply, provider) && verbose_is_on()) {
    tansy::log_verbose(provider, tansy::here(), "tx: ", to_string(*reply));
  }
}

// Never throws: a REP socket that owes a reply takes no further request.
std::shared_ptr<Message> RouterImpl::answer(Request& request) const {
  if (!request.message()) return factory_->make_response(BadRequest);
  try {
    const auto timeout = shorten_ttl(request);
    if (const auto target = services_.resolve(request.path())) {
      return forward(request, *target, timeout);
    }
    tansy::log_error(provider_.get(), tansy::here(), "no route found for: ", request.to_string());
    return factory_->make_response(NotFound);
  } catch (...) {
    tansy::log_error(provider_.get(), tansy::here(), pylon_internal::current_exception_text());
    return factory_->make_response(InternalServerError);
  }
}

tansy::Duration RouterImpl::shorten_ttl(Request& request) const {
  auto timeout = tansy::Duration::from(request.meta(ttl_meta_key), default_timeout()) -
                 tansy::Milliseconds(forwarding_margin_ms);
  if (timeout.is_negative()) {
    tansy::log_warn(provider_.get(), tansy::here(),
                    "timeout is too small on request: ", request.to_string());
    timeout = tansy::Milliseconds(short_timeout_ms);
  }
  request.set_meta(ttl_meta_key, timeout.to_string());
  return timeout;
}

std::shared_ptr<Message> RouterImpl::forward(Request& request, const pylon_internal::Target& target,
                                             const tansy::Duration& timeout) const {
  const auto client = make_client(target.endpoint, 0, make_message_factory(), stop_.get_token());
  if (!client) return factory_->make_response(InternalServerError);
  const std::string clients_path = request.path();
  request.mutable_head()->set_path(target.path);
  if (verbose_is_on()) {
    tansy::log_verbose(provider_.get(), tansy::here(), "fwd [", target.endpoint->to_string(),
                       "]: ", request.to_string());
  }
  auto reply = client->send(request, timeout)->message();
  if (!reply) reply = std::make_shared<Message>();
  reply->mutable_response()->mutable_head()->set_path(clients_path);
  return reply;
}

std::shared_ptr<Router> make_router(const std::shared_ptr<const tansy::Dictionary>& settings,
                                    const Endpoints& uris, const Endpoint& pubsub_uri,
                                    const std::shared_ptr<MessageFactory>& factory) {
  const auto shares = ZmqSubsystem::shares_for("make_router");
  if (!shares) return nullptr;
  return std::make_shared<RouterImpl>(shares->context, settings, uris, pubsub_uri, factory);
}

}  // namespace pylon

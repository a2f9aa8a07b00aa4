#include "server/dispatcher.h"

#include <pylon/formats.h>
#include <pylon/framing.h>
#include <pylon/header_names.h>
#include <pylon/refuse.h>
#include <tansy/log.h>

#include <algorithm>
#include <utility>

#include "server/failure.h"
#include "server/sockets.h"

namespace pylon::pylon_internal {
namespace {

bool debug_is_on() { return tansy::is_logging_allowed(tansy::TraceLevel::debug); }

// Makes the last chunk of an upload look like one ordinary request with the whole body.
void replace_chunk(Context& context, std::string whole_body) {
  Body& body = *context.request.mutable_body();
  if (is_binary_format(context.request.format())) {
    body.set_bin(std::move(whole_body));
  } else {
    body.set_txt(std::move(whole_body));
  }
  for (const auto name : {chunked_transfer_header, chunk_number_header}) {
    context.params->erase(name);
    context.request.clr_header(name);
  }
}

}  // namespace

Dispatcher::Dispatcher(const std::shared_ptr<const tansy::Dictionary>& settings,
                       std::shared_ptr<MessageFactory> factory, const ServerMetrics& metrics,
                       const RouteList& routes, RemoteCall handle_method_call)
    : factory_(std::move(factory)),
      pid_(factory_->finder()->my_pid()),
      metrics_(metrics),
      routes_(routes),
      handle_method_call_(std::move(handle_method_call)),
      sessions_(settings, metrics, tansy::make_clock_factory()->make_steady_clock()) {}

void Dispatcher::handle_request_reply(zmq::socket_t& socket) {
  Frames frames;
  try {
    frames = receive_frames(socket);
  } catch (const zmq::error_t& error) {
    return count_error("rx socket error; ", error.what());
  }
  if (frames.empty()) {
    return tansy::log_debug(metrics_.provider, tansy::here(), "rx socket recv; no data");
  }
  const Request request(parse_request(*factory_, frames));
  const bool log_text = debug_is_on();
  if (log_text && request.message()) {
    tansy::log_debug(metrics_.provider, tansy::here(), "rx: ", request.to_string());
  }
  send(socket, answer(request), log_text);
  sessions_.clean();
}

Reply Dispatcher::answer(const Request& request) {
  if (!request.message()) return refuse_corrupt_request();
  metrics_.rx->inc();
  if (request.message()->has_call()) {
    handle_method_call_(*request.message());
    return Reply(request.message());
  }
  Context context{.request = request,
                  .reply = Reply(factory_->make_response(request.message(), pid_)),
                  .pid = pid_};
  if (!context.reply.message()) return refuse_request_type();
  try {
    routes_.invoke(context, [&](Route& route) { call_method(context, route); });
  } catch (...) {
    // Headers and body stay: a 412 reply carries the current ETag this way.
    const auto failure = current_failure(metrics_.provider);
    context.reply.set_status(failure.status);
    context.reply.set_status_message(failure.text);
  }
  return std::move(context.reply);
}

Reply Dispatcher::refuse_corrupt_request() const {
  count_error("rx: corrupt message; cannot deserialize it");
  return Reply(factory_->make_response(BadRequest));
}

Reply Dispatcher::refuse_request_type() const {
  Reply reply(factory_->make_response(NotImplemented));
  reply.set_status_message(
      tansy::trace_error(metrics_.provider, tansy::here(), "request type not implemented"));
  return reply;
}

void Dispatcher::call_method(Context& context, Route& route) {
  switch (context.request.message()->type_case()) {
    case Message::kGet:
      require(route.allows_get(), route, "GET", context);
      return route.get(context);
    case Message::kPut:
      require(route.allows_put(), route, "PUT", context);
      return handle_write(context, route, &Route::put);
    case Message::kPost:
      require(route.allows_post(), route, "POST", context);
      return handle_write(context, route, &Route::post);
    case Message::kDel:
      require(route.allows_del(), route, "DEL", context);
      return route.del(context);
    case Message::kHead:
      require(route.allows_head(), route, "HEAD", context);
      return route.head(context);
    default:
      context.reply = refuse_request_type();
  }
}

// Refuses a method that the route lacks, or presets the answer of a handler that sets none.
void Dispatcher::require(bool allowed, const Route& route, std::string_view method,
                         Context& context) const {
  if (!allowed) {
    refuse(metrics_.provider, MethodNotAllowed,
           tansy::cat("route [", route.name(), "] doesn't support ", method));
  }
  context.reply.set_format_status(Empty, NoContent);
}

void Dispatcher::handle_write(Context& context, Route& route, Handler handler) {
  const auto key = context.request.header(chunked_transfer_header);
  if (!key.empty() && !route.supports_chunked_transfer()) {
    auto whole_body = sessions_.gather(key, context.request);
    if (!whole_body) return;
    replace_chunk(context, std::move(*whole_body));
  }
  std::invoke(handler, route, context);
}

void Dispatcher::send(zmq::socket_t& socket, const Reply& reply, bool log_text) const {
  if (!send_msg(socket, *reply.message(), metrics_.provider)) {
    tansy::log_warn(metrics_.provider, tansy::here(), "unable to send reply; client died?");
    metrics_.err->inc();
    return;
  }
  if (log_text) tansy::log_debug(metrics_.provider, tansy::here(), "tx: ", reply.to_string());
  metrics_.tx->inc();
}

void Dispatcher::handle_publish_subscribe(zmq::socket_t& socket) {
  try {
    const auto frames = receive_frames(socket);
    if (frames.empty()) {
      return tansy::log_debug(metrics_.provider, tansy::here(), "pub/sub in socket recv; no topic");
    }
    deliver(Request(parse_publication(*factory_, frames)));
  } catch (const zmq::error_t& error) {
    count_error("pub/sub in socket recv error: ", error.what());
  } catch (const Exception& error) {
    count_error("error: ", error.what());
  }
}

void Dispatcher::deliver(const Request& publication) const {
  const auto& message = publication.message();
  if (!message) return count_error("request not initialized");
  if (!message->has_put() && !message->has_del()) {
    return count_error("not a put or del: ", publication.to_string());
  }
  if (!is_for_this_process(publication)) return;
  if (debug_is_on()) {
    tansy::log_debug(metrics_.provider, tansy::here(), "in: ", publication.to_string());
  }
  metrics_.sub->inc();
  // Nobody reads the reply, but handlers write to it as they do for a request.
  Context context{
      .request = publication, .reply = Reply(factory_->make_response(NoContent)), .pid = pid_};
  if (!routes_.invoke(context)) {
    if (debug_is_on()) {
      tansy::log_debug(metrics_.provider, tansy::here(), "dropped: ", publication.to_string());
    }
    metrics_.dropped->inc();
  }
}

bool Dispatcher::is_for_this_process(const Request& publication) const {
  const auto& recipients = publication.head().to();
  return recipients.empty() ||
         std::any_of(recipients.begin(), recipients.end(),
                     [this](const Identity& recipient) { return recipient.pid() == pid_; });
}

void Dispatcher::count_error(std::string_view text, std::string_view detail) const {
  tansy::log_error(metrics_.provider, tansy::here(), text, detail);
  metrics_.err->inc();
}

}  // namespace pylon::pylon_internal

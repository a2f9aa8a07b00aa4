#include "http_server.h"

#include <tansy/log.h>
#include <tansy/thread.h>

#include <boost/asio/io_context.hpp>

namespace {

constexpr int not_modified = 304;

// Each chain serves one connection at a time, and a peer that stalls keeps its chain until the
// time-out. Eight leave the web server chains for its parallel requests while a few peers stall;
// a chain that waits costs no more than its coroutine.
constexpr int accept_chains = 8;

void send_error(HttpContext& context, const FcgiException& error) {
  // A response that is under way can only be cut short, which the service does and logs.
  if (context.areHeadersFinished()) throw error;
  if (error.etag) context.sendETag(*error.etag);
  if (error.status == not_modified) {
    context.sendStatus(error.status);
  } else {
    context.sendContentType("text/plain").sendStatus(error.status).PrintF("%s", error.what());
  }
}

void answer(const HttpRequestHandler& handler, HttpContext& context) {
  try {
    handler(context);
  } catch (const FcgiException& error) {
    send_error(context, error);
  } catch (const std::exception& error) {
    tansy::log_error(tansy::here(), "HTTP handler failed: ", error.what());
    send_error(context, FcgiException(500));
  }
}

}  // namespace

HttpServer::HttpServer(const std::string& socket_path, HttpRequestHandler handler)
    : context_(std::make_unique<boost::asio::io_context>()), service_(*context_, socket_path) {
  const auto answer_with_errors = std::bind_front(answer, std::move(handler));
  for (int chain = 0; chain < accept_chains; ++chain) service_.asyncAccept(answer_with_errors);
  thread_ = tansy::start_thread("http", [this] { context_->run(); });
}

HttpServer::~HttpServer() { service_.stop(); }

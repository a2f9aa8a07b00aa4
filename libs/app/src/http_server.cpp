#include "http_server.h"

#include <tansy/log.h>
#include <tansy/thread.h>

#include <boost/asio/io_context.hpp>

namespace {

constexpr int not_modified = 304;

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
  service_.asyncAccept(std::bind_front(answer, std::move(handler)));
  thread_ = tansy::start_thread("http", [this] { context_->run(); });
}

HttpServer::~HttpServer() { service_.stop(); }

#pragma once

#include <quvfcgi/fcgi_service.h>

#include <thread>

/// Serves FastCGI on a thread of its own for as long as it lives. What the handler throws becomes
/// an error response.
class HttpServer {
 public:
  HttpServer(const std::string& socket_path, HttpRequestHandler handler);
  ~HttpServer();

 private:
  std::unique_ptr<boost::asio::io_context> context_;
  FcgiService service_;
  std::jthread thread_;
};

#pragma once

#include <quvfcgi/http_context.h>

#include <chrono>
#include <memory>
#include <string>

namespace boost::asio {
class io_context;
}

/// Answers FastCGI requests on a UNIX socket, one request a connection. It runs wholly inside the
/// io_context, which must outlive it.
class FcgiService {
 public:
  /// Listens at the path, for the owner and the group "users". A connection that brings no record,
  /// or takes no byte, within the time-out is closed. Throws std::runtime_error.
  FcgiService(boost::asio::io_context& context, const std::string& socket_path,
              std::chrono::milliseconds timeout = std::chrono::seconds(60));
  FcgiService(const FcgiService&) = delete;
  FcgiService& operator=(const FcgiService&) = delete;
  ~FcgiService();

  /// Starts one more chain, which serves connections one after another.
  void asyncAccept(HttpRequestHandler handler);

  /// Closes the connections and ends the chains. Safe from any thread.
  void stop();

 private:
  class Listener;
  std::shared_ptr<Listener> listener_;
};

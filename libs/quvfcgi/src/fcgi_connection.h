#pragma once

#include <quvfcgi/fcgi_request_reader.h>
#include <quvfcgi/http_context.h>
#include <tansy/provider.h>

// This Asio uses std::exchange without including its header.
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/steady_timer.hpp>
#include <sstream>

struct FcgiMetrics {
  std::shared_ptr<tansy::Provider> provider = tansy::add_provider("fcgi");
  std::shared_ptr<tansy::Counter> accepted_connections =
      provider->add_counter("accepted_connections");
  std::shared_ptr<tansy::Counter> rx_bytes = provider->add_counter("rx_bytes");
  std::shared_ptr<tansy::Counter> rx_packets = provider->add_counter("rx_packets");
  std::shared_ptr<tansy::Counter> errors = provider->add_counter("errors");
  std::shared_ptr<tansy::Counter> tx_bytes = provider->add_counter("tx_bytes");

  /// Logs and counts an error.
  void report(std::string_view error) const;
};

/// Serves the one request of an accepted connection. Everything runs on the socket's strand.
class FcgiConnection : public std::enable_shared_from_this<FcgiConnection> {
 public:
  using Socket = boost::asio::local::stream_protocol::socket;

  FcgiConnection(Socket socket, HttpRequestHandler handler, FcgiMetrics metrics,
                 std::chrono::milliseconds timeout);

  /// Throws when the connection fails, breaks the protocol or its handler throws.
  boost::asio::awaitable<void> handle();

  /// Writes the buffered response as records. It blocks, but only while the peer keeps reading.
  void flushOutput();

  void stop();

 private:
  void receive(std::string_view bytes);
  void handleCompletedRequest();
  void write(std::string_view bytes);
  void setTimeout();
  void time_out();

  Socket socket_;
  HttpRequestHandler handler_;
  FcgiMetrics metrics_;
  std::chrono::milliseconds timeout_;
  boost::asio::steady_timer timer_;
  FcgiRequestReader request_;
  std::ostringstream response_;
};

#include "fcgi_connection.h"

#include <poll.h>
#include <support/scope_guard.h>
#include <tansy/log.h>

#include <boost/asio/use_awaitable.hpp>

#include "fcgi_context.h"
#include "fcgi_trace.h"

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

constexpr std::size_t largest_record = 32767;

bool tracing() { return tansy::is_logging_allowed(tansy::TraceLevel::extreme); }

}  // namespace

void FcgiMetrics::report(std::string_view error) const {
  tansy::log_error(provider, tansy::here(), error);
  errors->inc();
}

FcgiConnection::FcgiConnection(Socket socket, HttpRequestHandler handler, FcgiMetrics metrics,
                               std::chrono::milliseconds timeout)
    : socket_(std::move(socket)),
      handler_(std::move(handler)),
      metrics_(std::move(metrics)),
      timeout_(timeout),
      timer_(socket_.get_executor()) {
  socket_.non_blocking(true);
}

asio::awaitable<void> FcgiConnection::handle() {
  std::array<char, 4096> buffer;
  setTimeout();
  while (!request_.complete()) {
    const auto count = co_await socket_.async_read_some(asio::buffer(buffer), asio::use_awaitable);
    receive({buffer.data(), count});
  }
  handleCompletedRequest();
}

void FcgiConnection::receive(std::string_view bytes) {
  const auto records_before = request_.records_read();
  const auto bytes_before = request_.bytes_used();
  SCOPE_EXIT { metrics_.rx_bytes->add(request_.bytes_used() - bytes_before); };
  request_.feed(bytes);
  if (request_.records_read() != records_before) setTimeout();
}

void FcgiConnection::handleCompletedRequest() {
  const auto parameters = request_.parameters();
  std::istringstream body(request_.body());
  FcgiContext context(*this, body, response_, parameters, metrics_.provider);
  if (tracing()) tansy::log_extreme(metrics_.provider, tansy::here(), receive_trace(parameters));
  metrics_.rx_packets->inc();
  handler_(context);
}

void FcgiConnection::flushOutput() {
  const auto response = response_.str();
  response_.str("");
  for (std::size_t start = 0; start < response.size(); start += largest_record) {
    const auto content = std::string_view(response).substr(start, largest_record);
    const FcgiRecordHeader header{FcgiRecordType::output, request_.request_id(),
                                  static_cast<std::uint16_t>(content.size())};
    write(header.encode().append(content));
    if (tracing()) tansy::log_extreme(metrics_.provider, tansy::here(), send_trace(content));
  }
}

void FcgiConnection::write(std::string_view bytes) {
  while (!bytes.empty()) {
    error_code error;
    const auto count = socket_.write_some(asio::buffer(bytes), error);
    metrics_.tx_bytes->add(count);
    bytes.remove_prefix(count);
    if (error == asio::error::would_block) {
      pollfd writable{socket_.native_handle(), POLLOUT, 0};
      if (::poll(&writable, 1, timeout_.count()) != 0) continue;
      time_out();
      error = asio::error::timed_out;
    }
    if (error) throw boost::system::system_error(error, "write");
  }
}

void FcgiConnection::setTimeout() {
  timer_.expires_after(timeout_);
  timer_.async_wait([weak = weak_from_this()](error_code error) {
    // A wait that had already expired is not cancelled by a new expiry or by the connection's end.
    const auto self = weak.lock();
    if (!error && self && self->timer_.expiry() <= std::chrono::steady_clock::now()) {
      self->time_out();
    }
  });
}

void FcgiConnection::time_out() {
  metrics_.report("connection timeout!");
  stop();
}

void FcgiConnection::stop() {
  error_code ignored;
  timer_.cancel();
  socket_.close(ignored);
}

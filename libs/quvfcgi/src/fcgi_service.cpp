#include <fcntl.h>
#include <grp.h>
#include <quvfcgi/fcgi_service.h>
#include <support/scope_guard.h>
#include <tansy/log.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "fcgi_connection.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace asio = boost::asio;
namespace fs = std::filesystem;
using boost::system::error_code;
using namespace std::chrono_literals;

namespace {

constexpr int backlog = 4096;
constexpr char web_server_group[] = "users";
constexpr auto socket_mode = fs::perms{0660};
constexpr auto accept_retry_delay = 100ms;

std::string describe(std::exception_ptr failure, const char* known, const char* unknown) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return tansy::cat(known, error.what());
  } catch (...) {
    return unknown;
  }
}

/// Commands that the program runs must not hold the socket open.
void close_on_exec(int fd) { ::fcntl(fd, F_SETFD, FD_CLOEXEC); }

}  // namespace

/// Shared with the accept chains, which may outlast the service. They, the connections' timers and
/// the stop all run on one strand, so nothing here is locked.
class FcgiService::Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(asio::io_context& context, std::string path, std::chrono::milliseconds timeout)
      : acceptor_(asio::make_strand(context)), path_(std::move(path)), timeout_(timeout) {
    debug("startup");
    listen();
    admit_web_server();
  }

  void shut_down() {
    std::error_code ignored;
    fs::remove(path_, ignored);
    debug("shutdown");
    tansy::remove_provider(metrics_.provider);
  }

  void asyncAccept(HttpRequestHandler handler) {
    asio::co_spawn(acceptor_.get_executor(), startAccept(std::move(handler)),
                   [self = shared_from_this()](std::exception_ptr failure) {
                     if (failure) self->report_end_of_chain(failure);
                   });
  }

  void stop() {
    asio::dispatch(acceptor_.get_executor(), [self = shared_from_this()] {
      for (const auto& connection : self->connections_) connection->stop();
      error_code ignored;
      self->acceptor_.close(ignored);
    });
  }

 private:
  void debug(const char* step) { tansy::log_debug(metrics_.provider, tansy::here(), step); }

  void listen() {
    fs::remove(path_);
    debug("open");
    acceptor_.open();
    close_on_exec(acceptor_.native_handle());
    debug("bind");
    acceptor_.bind(path_);
    debug("listen");
    acceptor_.listen(backlog);
  }

  void admit_web_server() {
    fs::permissions(path_, socket_mode);
    const auto* group = ::getgrnam(web_server_group);
    if (!group) throw std::runtime_error(tansy::trace_error(tansy::here(), "group null pointer"));
    if (::chown(path_.c_str(), static_cast<uid_t>(-1), group->gr_gid) != 0) {
      const char* reason = std::strerror(errno);
      tansy::log_error(metrics_.provider, tansy::here(), "cannot give ", path_, " to the group ",
                       web_server_group, ": ", reason);
    }
  }

  asio::awaitable<void> startAccept(HttpRequestHandler handler) {
    while (acceptor_.is_open()) {
      error_code error;
      FcgiConnection::Socket socket(acceptor_.get_executor());
      co_await acceptor_.async_accept(socket, asio::redirect_error(asio::use_awaitable, error));
      if (!acceptor_.is_open()) break;
      if (!error) {
        co_await serve(std::move(socket), handler);
        continue;
      }
      // The cause, such as having no descriptor left, would fail the next accept at once.
      metrics_.report("Connection error: " + error.message());
      asio::steady_timer pause(acceptor_.get_executor(), accept_retry_delay);
      co_await pause.async_wait(asio::use_awaitable);
    }
  }

  asio::awaitable<void> serve(FcgiConnection::Socket socket, const HttpRequestHandler& handler) {
    close_on_exec(socket.native_handle());
    const auto connection =
        std::make_shared<FcgiConnection>(std::move(socket), handler, metrics_, timeout_);
    connections_.insert(connection.get());
    // A suspended chain is destroyed with the io_context, perhaps after every other owner.
    const auto self = shared_from_this();
    SCOPE_EXIT { self->connections_.erase(connection.get()); };
    metrics_.accepted_connections->inc();
    try {
      co_await connection->handle();
    } catch (...) {
      metrics_.report(
          describe(std::current_exception(), "Connection error: ", "Unknown connection error"));
    }
  }

  void report_end_of_chain(std::exception_ptr failure) {
    metrics_.report("Unhandled exception handling an FCGI connection: " +
                    describe(failure, "", "stuff happened"));
  }

  asio::local::stream_protocol::acceptor acceptor_;
  std::set<FcgiConnection*> connections_;
  const std::string path_;
  const std::chrono::milliseconds timeout_;
  const FcgiMetrics metrics_;
};

FcgiService::FcgiService(asio::io_context& context, const std::string& socket_path,
                         std::chrono::milliseconds timeout)
    : listener_(std::make_shared<Listener>(context, socket_path, timeout)) {}

FcgiService::~FcgiService() { listener_->shut_down(); }

void FcgiService::asyncAccept(HttpRequestHandler handler) {
  listener_->asyncAccept(std::move(handler));
}

void FcgiService::stop() { listener_->stop(); }

#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <zmq.hpp>

namespace tansy {
class Provider;
}

namespace pylon::pylon_internal {

/// How long a closed socket may go on delivering. Without a limit, one peer that has stopped
/// reading blocks the end of the ZeroMQ context, and so of the process.
inline constexpr int linger_ms = 250;

/// The control text that ends a proxy or a loop.
inline constexpr std::string_view terminate_text = "TERMINATE";

/// Steers threads that wait on sockets, by publishing texts in-process. Any thread may call it.
class ControlChannel {
 public:
  /// Binds at "inproc://" + prefix + a new UUID. Throws `zmq::error_t` when that fails.
  explicit ControlChannel(std::shared_ptr<zmq::context_t> context, std::string_view prefix = {});

  /// A new socket that receives the texts; those sent right after this call may still miss it.
  /// Throws `zmq::error_t`.
  [[nodiscard]] zmq::socket_t make_listener() const;

  /// Publishes a text. A failure is logged and gives false.
  bool send(std::string_view text) noexcept;

  /// Sets the stop flag, for good, and publishes `terminate_text` once.
  void request_stop() noexcept;
  [[nodiscard]] bool stop_requested() const { return stop_requested_; }

 private:
  std::shared_ptr<zmq::context_t> context_;
  std::string endpoint_;
  std::mutex mutex_;
  zmq::socket_t socket_;
  std::atomic<bool> stop_requested_ = false;
};

/// A thread whose body ends when a control channel says so. What the body throws is logged.
class ControlledThread {
 public:
  /// The channel must outlive the thread. The provider, if there is one, gives it its name.
  ControlledThread(ControlChannel& channel, const std::shared_ptr<tansy::Provider>& provider,
                   std::function<void()> body);
  ControlledThread(const ControlledThread&) = delete;
  ControlledThread& operator=(const ControlledThread&) = delete;

  /// Stops every thread that listens to the channel, and joins this one.
  ~ControlledThread();

  /// Whether the body has returned or thrown, waiting for that no longer than given.
  [[nodiscard]] bool ended(std::chrono::milliseconds wait = {}) const;

 private:
  ControlChannel& channel_;
  std::promise<void> ending_;
  std::future<void> ended_ = ending_.get_future();
  std::jthread thread_;
};

/// Forwards between two sockets until the channel is stopped. The listener is one of the
/// channel's, and must never be sent another text: ZeroMQ aborts on a command that it does not
/// know. Throws `zmq::error_t` when forwarding fails.
void run_proxy(zmq::socket_t& frontend, zmq::socket_t& backend, zmq::socket_t& listener,
               const ControlChannel& channel);

}  // namespace pylon::pylon_internal

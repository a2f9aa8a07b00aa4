#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>

namespace pylon::pylon_internal {

inline constexpr std::string_view handshake_failed_text =
    "worker thread failed to start in expected timeframe";

/// Lets a server's constructor wait until its threads listen.
class Handshake {
 public:
  explicit Handshake(int threads) : missing_(threads) {}

  /// Called once by each thread.
  void report_listening() {
    const std::lock_guard lock(mutex_);
    --missing_;
    reported_.notify_all();
  }

  /// Calls `ask` at growing intervals until every thread has reported; false after 25.5 seconds.
  [[nodiscard]] bool wait(const std::function<void()>& ask) {
    for (int attempt = 1; attempt <= attempts; ++attempt) {
      ask();
      std::unique_lock lock(mutex_);
      if (reported_.wait_for(lock, attempt * step, [this] { return missing_ == 0; })) return true;
    }
    return false;
  }

 private:
  static constexpr int attempts = 50;
  static constexpr std::chrono::milliseconds step{20};

  std::mutex mutex_;
  std::condition_variable reported_;
  int missing_;
};

}  // namespace pylon::pylon_internal

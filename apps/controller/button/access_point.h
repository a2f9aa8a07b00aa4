#pragma once

#include <atomic>
#include <thread>

namespace nusa {

/// The Wi-Fi access point, which can be opened without its password for five minutes. `is_open`
/// and `end_window` are for any thread, and the rest for one.
class AccessPoint {
 public:
  ~AccessPoint() { secure_and_wait(); }

  /// At start-up: creates a missing networking file, and secures what a power loss left open.
  static void recover();

  /// Opens it and secures it again, on a thread of its own. Only while it is not open.
  void open();

  /// True until it has been secured again.
  [[nodiscard]] bool is_open() const { return ap_open_; }

  /// Has it secured within a second. False when no window was running.
  bool end_window() { return ap_window_active_.exchange(false); }

  void secure_and_wait();

 private:
  void run_window();

  std::atomic<bool> ap_open_ = false;
  std::atomic<bool> ap_window_active_ = false;
  std::jthread thread_;
};

}  // namespace nusa

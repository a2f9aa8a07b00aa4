#pragma once

#include <atomic>
#include <functional>
#include <utility>

namespace pv5controller {

/// The cancel of one run. Once any of its threads has seen it the run stays cancelled, so that a
/// new request, which sets the engine's flag again, cannot make half the work pass for all of it.
class CancelLatch {
 public:
  explicit CancelLatch(std::function<bool()> cancel_requested)
      : cancel_requested_(std::move(cancel_requested)) {}

  [[nodiscard]] bool cancelled() {
    if (cancel_requested_()) seen_ = true;
    return seen_;
  }

 private:
  std::function<bool()> cancel_requested_;
  std::atomic<bool> seen_ = false;
};

}  // namespace pv5controller

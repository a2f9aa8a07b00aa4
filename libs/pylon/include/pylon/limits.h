#pragma once

#include <tansy/clock.h>
#include <tansy/duration.h>

#include <cstddef>
#include <deque>
#include <memory>

namespace tansy {
class Provider;
}

// Admission limits for a work queue. The queue calls one under its own lock, with the number of
// pending items, and drops the new item on true. Each warns once for a run of refusals.
namespace pylon {

/// Admits at most a number of items within any stretch shorter than the window.
class ItemsWithin {
 public:
  ItemsWithin(
      std::size_t most, tansy::Duration window,
      std::shared_ptr<tansy::Clock> clock = tansy::make_clock_factory()->make_steady_clock());

  bool operator()(std::size_t pending, const std::shared_ptr<tansy::Provider>& provider);

 private:
  std::size_t most_;
  tansy::Duration window_;
  std::shared_ptr<tansy::Clock> clock_;
  std::deque<tansy::Duration> stamps_;  // when the last items were admitted, oldest first
  bool warn_armed_ = true;
};

/// Admits an item while fewer than a number are pending.
class ItemsExceeded {
 public:
  explicit ItemsExceeded(std::size_t most) : most_(most) {}

  bool operator()(std::size_t pending, const std::shared_ptr<tansy::Provider>& provider);

 private:
  std::size_t most_;
  bool warn_armed_ = true;
};

}  // namespace pylon

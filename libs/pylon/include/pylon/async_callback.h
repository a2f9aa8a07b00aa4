#pragma once

#include <tansy/lazy.h>
#include <tansy/queue.h>

#include <functional>
#include <memory>

namespace pylon::pylon_internal {

/// A plain function as a unit of deferred work. What it throws reaches the work's future.
class AsyncCallback : public tansy::DeferredWork {
 public:
  explicit AsyncCallback(std::function<void()> callback);

  Result perform() override;

 private:
  std::function<void()> callback_;
};

/// The subsystem's work queue; null, after a warning, when there is no subsystem.
[[nodiscard]] std::shared_ptr<tansy::Lazy<tansy::Queue>> resolve_queue();

}  // namespace pylon::pylon_internal

#include <pylon/async_callback.h>
#include <pylon/subsystem.h>
#include <tansy/log.h>

#include <atomic>
#include <utility>

namespace pylon::pylon_internal {
namespace {

std::atomic<std::uint64_t> next_id = 10'000;

}  // namespace

AsyncCallback::AsyncCallback(std::function<void()> callback)
    : DeferredWork(next_id++), callback_(std::move(callback)) {}

tansy::DeferredWork::Result AsyncCallback::perform() {
  tansy::log_extreme(tansy::here(), "performing async callback[", id(), "]");
  callback_();
  return Result::success;
}

std::shared_ptr<tansy::Lazy<tansy::Queue>> resolve_queue() {
  if (const auto shares = ZmqSubsystem::shares()) return shares->queue;
  tansy::log_warn(tansy::here(), "cannot resolve queue; pylon not / no longer initialized");
  return nullptr;
}

}  // namespace pylon::pylon_internal

#include <pylon/limits.h>
#include <pylon/subsystem.h>
#include <tansy/dictionary.h>
#include <tansy/log.h>
#include <tansy/queue.h>

#include <mutex>
#include <zmq.hpp>

namespace pylon {
namespace {

constexpr int io_threads = 1;
constexpr int max_sockets = 1023;

constexpr std::size_t most_items_per_second = 10;
constexpr std::size_t most_items_pending = 100;

std::mutex registration_mutex;
ZmqSubsystem* registered = nullptr;

// Deferred work is rare, so there is one worker at most, and none until work arrives.
std::shared_ptr<tansy::Queue> make_work_queue(const ZmqSubsystem::QueueInit& queue_init) {
  auto queue = tansy::make_queue({0, 1}, tansy::add_provider("zmq.work_queue"));
  if (queue_init) queue_init(*queue);
  return queue;
}

}  // namespace

void add_default_limits(tansy::Queue& queue) {
  queue.add_limit(ItemsWithin(most_items_per_second, tansy::Seconds(1)));
  queue.add_limit(ItemsExceeded(most_items_pending));
}

ZmqSubsystem::ZmqSubsystem(const std::shared_ptr<tansy::Dictionary>& settings,
                           const QueueInit& queue_init)
    : shares_{.context = std::make_shared<zmq::context_t>(io_threads, max_sockets),
              .settings = settings ? settings : tansy::make_dictionary(),
              .queue = std::make_shared<tansy::Lazy<tansy::Queue>>(
                  [queue_init] { return make_work_queue(queue_init); })} {
  const std::lock_guard lock(registration_mutex);
  if (!registered) registered = this;
}

ZmqSubsystem::~ZmqSubsystem() {
  // A server's threads may need the registration until they have ended.
  servers_.clear();
  const std::lock_guard lock(registration_mutex);
  if (registered == this) registered = nullptr;
}

ZmqSubsystem* ZmqSubsystem::self() {
  const std::lock_guard lock(registration_mutex);
  return registered;
}

std::optional<ZmqSubsystem::Shares> ZmqSubsystem::shares() {
  const std::lock_guard lock(registration_mutex);
  return registered ? std::optional(registered->shares_) : std::nullopt;
}

std::optional<ZmqSubsystem::Shares> ZmqSubsystem::shares_for(std::string_view maker) {
  auto result = shares();
  if (!result)
    tansy::log_error(tansy::here(), "cannot ", maker, ", pylon not / no longer initialized");
  return result;
}

std::string ZmqSubsystem::name() { return "ZeroMQ"; }

std::string ZmqSubsystem::version() {
  return tansy::cat(ZMQ_VERSION_MAJOR, '.', ZMQ_VERSION_MINOR, '.', ZMQ_VERSION_PATCH);
}

}  // namespace pylon

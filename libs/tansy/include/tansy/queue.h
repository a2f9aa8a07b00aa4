#pragma once

#include <tansy/provider.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>

namespace tansy {

/// A unit of work that a queue's worker runs once.
class DeferredWork {
 public:
  enum class Result { dropped = -2, failed = -1, success = 0 };

  explicit DeferredWork(std::uint64_t id = 0) : id_(id) {}
  virtual ~DeferredWork() = default;

  virtual Result perform() = 0;

  /// The id in decimal.
  virtual std::string to_string() const;

  std::uint64_t id() const { return id_; }

  /// A work that has not started yet is then skipped, with the result `dropped`.
  void cancel() { cancelled_ = true; }
  bool is_cancelled() const { return cancelled_; }

  /// Delivers the result, or the exception of `perform`.
  std::shared_future<Result> future() const { return future_; }
  bool is_ready() const;

  /// Performs or skips the work and completes its future. An exception is logged and stored.
  void run();

 private:
  std::uint64_t id_;
  std::atomic<bool> cancelled_ = false;
  std::promise<Result> promise_;
  std::shared_future<Result> future_ = promise_.get_future().share();
};

/// Runs work on its own threads, in the order pushed. Its destruction drops the work that has not
/// started and waits for the rest.
class Queue {
 public:
  /// Called under the queue's lock with the number of pending works; returns true to refuse one
  /// more.
  using Limit = std::function<bool(std::size_t pending, const std::shared_ptr<Provider>&)>;

  struct Statistics {
    std::uint64_t workers = 0;
    std::uint64_t pending = 0;
    std::uint64_t high_water_mark = 0;
    std::uint64_t dropped = 0;
  };

  virtual ~Queue() = default;

  virtual void add_limit(Limit limit) = 0;

  /// Returns the work. One that a limit refuses is complete, as `dropped`, on return.
  virtual std::shared_ptr<DeferredWork> push(const std::shared_ptr<DeferredWork>& work) = 0;

  virtual Statistics statistics() const = 0;
};

/// The fewest and the most workers; those above the fewest start when work would otherwise wait.
using WorkerRange = std::pair<std::size_t, std::size_t>;

std::shared_ptr<Queue> make_queue(WorkerRange workers, std::shared_ptr<Provider> provider = nullptr,
                                  const std::string& name = "");

}  // namespace tansy

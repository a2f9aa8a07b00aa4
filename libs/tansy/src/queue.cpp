#include <tansy/log.h>
#include <tansy/queue.h>
#include <tansy/thread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace tansy {
namespace {

constexpr std::uint64_t drops_per_warning = 1000;

std::size_t worker_cap() { return std::max(32u, std::thread::hardware_concurrency() + 8); }

void drop(DeferredWork& work) {
  work.cancel();
  work.run();
}

/// What the workers share. It outlives the queue when a work releases the queue's last owner.
struct Backlog {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<DeferredWork>> pending;
  std::size_t busy_workers = 0;
  bool stopping = false;

  void work_until_stopped() {
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [&] { return stopping || !pending.empty(); });
      if (stopping) return;
      auto work = std::move(pending.front());
      pending.pop_front();
      ++busy_workers;
      lock.unlock();
      std::exchange(work, nullptr)->run();
      lock.lock();
      --busy_workers;
    }
  }

  /// Returns the works that never started.
  std::deque<std::shared_ptr<DeferredWork>> stop() {
    std::lock_guard lock(mutex);
    stopping = true;
    changed.notify_all();
    return std::exchange(pending, {});
  }
};

class QueueImpl : public Queue {
 public:
  QueueImpl(WorkerRange workers, std::shared_ptr<Provider> provider, const std::string& name)
      : most_workers_(std::clamp<std::size_t>(workers.second, 1, worker_cap())),
        name_(name.empty() ? "queue" : name),
        provider_(provider ? std::move(provider) : make_provider(name_)),
        pushed_(provider_->add_counter("pushed_work")),
        dropped_(provider_->add_warning_counter("dropped_work")) {
    while (workers_.size() < std::min(workers.first, most_workers_)) add_worker();
  }

  ~QueueImpl() override {
    for (const auto& work : backlog_->stop()) drop(*work);
    for (auto& worker : workers_) {
      if (worker.get_id() == std::this_thread::get_id()) worker.detach();
    }
  }

  void add_limit(Limit limit) override {
    std::lock_guard lock(backlog_->mutex);
    limits_.push_back(std::move(limit));
  }

  std::shared_ptr<DeferredWork> push(const std::shared_ptr<DeferredWork>& work) override {
    if (work && !admit(work)) drop(*work);
    return work;
  }

  Statistics statistics() const override {
    std::lock_guard lock(backlog_->mutex);
    return {workers_.size(), backlog_->pending.size(), high_water_mark_,
            static_cast<std::uint64_t>(dropped_->get())};
  }

 private:
  bool admit(const std::shared_ptr<DeferredWork>& work) {
    std::lock_guard lock(backlog_->mutex);
    auto& pending = backlog_->pending;
    const auto refuses = [&](Limit& limit) { return limit(pending.size(), provider_); };
    if (std::any_of(limits_.begin(), limits_.end(), refuses)) {
      count_drop();
      return false;
    }
    pending.push_back(work);
    pushed_->inc();
    high_water_mark_ = std::max(high_water_mark_, pending.size());
    const auto wanted = std::min(backlog_->busy_workers + pending.size(), most_workers_);
    if (workers_.size() < wanted) add_worker();
    backlog_->changed.notify_one();
    return true;
  }

  void count_drop() {
    const bool warn = dropped_->get() % drops_per_warning == 0;
    log(provider_, warn ? TraceLevel::warning : TraceLevel::extreme, here(), "is dropping work");
    dropped_->inc();
  }

  void add_worker() {
    workers_.push_back(
        start_thread(name_, [backlog = backlog_] { backlog->work_until_stopped(); }));
  }

  const std::size_t most_workers_;
  const std::string name_;
  const std::shared_ptr<Provider> provider_;
  const std::shared_ptr<Counter> pushed_;
  const std::shared_ptr<Counter> dropped_;
  const std::shared_ptr<Backlog> backlog_ = std::make_shared<Backlog>();
  std::vector<Limit> limits_;
  std::size_t high_water_mark_ = 0;
  std::vector<std::jthread> workers_;
};

}  // namespace

std::string DeferredWork::to_string() const { return std::to_string(id_); }

bool DeferredWork::is_ready() const {
  return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void DeferredWork::run() {
  const auto worker = [] { return cat("queue worker[", std::this_thread::get_id(), "]"); };
  try {
    promise_.set_value(cancelled_ ? Result::dropped : perform());
  } catch (const std::exception& error) {
    log_warn(here(), worker(), " caught: ", error.what(), "; ", to_string());
    promise_.set_exception(std::current_exception());
  } catch (...) {
    log_warn(here(), worker(), " caught unknown exception; ", to_string());
    promise_.set_exception(std::current_exception());
  }
}

std::shared_ptr<Queue> make_queue(WorkerRange workers, std::shared_ptr<Provider> provider,
                                  const std::string& name) {
  return std::make_shared<QueueImpl>(workers, std::move(provider), name);
}

}  // namespace tansy

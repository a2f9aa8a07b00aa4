#include <tansy/log.h>
#include <tansy/schedule.h>
#include <tansy/thread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace tansy {
namespace {

const Duration forever(TimeConcept::positive_infinity);

/// A job that throws is tried again after this, so that one failure does not end it for good.
const Duration retry_delay = Seconds(1);

/// A job is "near" in the report when it is due within this.
const Duration near_span = Seconds(1);

/// Keeps a far-off wake time within what the condition variable can represent.
const Duration longest_sleep = Minutes(60);

struct Entry {
  std::shared_ptr<Job> job;
  Duration target;
  Duration window;
  Duration expiry;
  std::uint64_t errors = 0;
};

void require(bool condition, const std::string& complaint) {
  if (!condition) throw std::invalid_argument(complaint);
}

class ScheduleImpl : public Schedule {
 public:
  ScheduleImpl(WorkerRange workers, std::shared_ptr<Clock> clock,
               std::shared_ptr<WallClock> wall_clock, std::shared_ptr<Provider> provider)
      : clock_(std::move(clock)),
        wall_clock_(std::move(wall_clock)),
        queue_(make_queue(workers, std::move(provider), "schedule work")),
        thread_(start_thread("schedule", [this] { run(); })) {}

  ~ScheduleImpl() override { stop(); }

  Insertion insert(std::shared_ptr<Job> job, const Duration& delay,
                   const Duration& lifetime) override {
    require(job != nullptr, "insert failed, nullptr");
    require(!job->name().empty(), "insert failed, name cannot be empty");
    require(!delay.is_concept(), "insertion time must be a finite value; " + job->to_string());
    require(lifetime > Seconds(0), cat(lifetime, " should be > PT0S; ", job->to_string()));
    const auto id = ++last_id_;
    const auto due = clock_->now() + delay;
    return {id, request<bool>([this, id, entry = Entry{job, due, forever, due + lifetime}] {
              ++total_scheduled_;
              return entries_.emplace(id, entry).second;
            })};
  }

  std::future<bool> reschedule(std::uint64_t id, const Duration& due,
                               const Duration& window) override {
    require(!due.is_concept(), "reschedule time must be a finite value");
    require(window > Seconds(0), cat(window, " should be > PT0S"));
    return request<bool>([this, id, window, target = clock_->now() + due] {
      const auto found = entries_.find(id);
      if (found == entries_.end()) return false;
      found->second.target = target;
      found->second.window = window;
      return true;
    });
  }

  Report to_dictionary() override {
    auto report = make_dictionary();
    return {report, request<void>([this, report] { describe(*report); })};
  }

  void stop() override {
    std::call_once(stopped_, [this] {
      {
        std::lock_guard lock(mutex_);
        stopping_ = true;
      }
      changed_.notify_one();
      thread_.join();
      entries_.clear();
      queue_.reset();
    });
  }

 private:
  /// Only the schedule's thread touches the entries; everyone else asks it to.
  template <typename Result>
  std::future<Result> request(std::function<Result()> change) {
    std::lock_guard lock(mutex_);
    std::packaged_task<Result()> task(stopping_ ? [] { return Result(); } : std::move(change));
    auto result = task.get_future();
    if (stopping_) {
      task();
    } else {
      changes_.emplace_back(std::move(task));
      changed_.notify_one();
    }
    return result;
  }

  void run() {
    while (apply_changes()) {
      for (auto& [id, entry] : entries_) {
        if (const auto now = clock_->now(); entry.target <= now && now < entry.expiry) {
          perform(id, entry);
        }
      }
      std::erase_if(entries_, [now = clock_->now()](const auto& item) {
        return item.second.target.is_concept() || item.second.expiry <= now;
      });
      sleep_until_due();
    }
  }

  /// Returns false once the schedule is stopping.
  bool apply_changes() {
    std::unique_lock lock(mutex_);
    while (!changes_.empty()) {
      auto change = std::move(changes_.front());
      changes_.pop_front();
      lock.unlock();
      change();
      lock.lock();
    }
    return !stopping_;
  }

  void perform(std::uint64_t id, Entry& entry) {
    ++total_performed_;
    if (clock_->now() > entry.target + entry.window) ++total_late_;
    entry.window = forever;
    const Context context{id, *this, queue_, clock_, wall_clock_, entry.target};
    if (run_guarded(entry.job->to_string(), [&] { entry.target = entry.job->perform(context); })) {
      return;
    }
    ++entry.errors;
    ++total_errors_;
    entry.target = clock_->now() + retry_delay;
  }

  void sleep_until_due() {
    const auto now = clock_->now();
    auto sleep = longest_sleep;
    for (const auto& [id, entry] : entries_) {
      sleep = std::min({sleep, entry.target - now, entry.expiry - now});
    }
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::max(sleep, Seconds(0)).to_chrono(),
                      [this] { return stopping_ || !changes_.empty(); });
  }

  void describe(Dictionary& report) {
    const auto now = clock_->now();
    const auto queue = queue_->statistics();
    report.set("now", cat(now));
    report.set("pending_changes", pending_changes());
    report.set("total_scheduled", total_scheduled_);
    report.set("total_performed", total_performed_);
    report.set("total_late", total_late_);
    report.set("total_errors", total_errors_);
    report.set("queue_num_workers", queue.workers);
    report.set("queue_pending_work", queue.pending);
    report.set("queue_high_water_mark", queue.high_water_mark);
    report.set("queue_dropped_work", queue.dropped);
    for (const auto& [id, entry] : entries_) {
      const auto prefix = cat("id[", id, "].");
      report.set(prefix + "near", entry.target - now < near_span);
      report.set(prefix + "description", entry.job->to_string());
      report.set(prefix + "errors", entry.errors);
      report.set(prefix + "target_wake", cat(entry.target));
      report.set(prefix + "target_wake_end", cat(entry.target + entry.window));
      report.set(prefix + "ttl", cat(entry.expiry - now));
    }
  }

  std::uint64_t pending_changes() {
    std::lock_guard lock(mutex_);
    return changes_.size();
  }

  const std::shared_ptr<Clock> clock_;
  const std::shared_ptr<WallClock> wall_clock_;
  std::shared_ptr<Queue> queue_;
  std::atomic<std::uint64_t> last_id_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::packaged_task<void()>> changes_;
  bool stopping_ = false;

  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t total_scheduled_ = 0;
  std::uint64_t total_performed_ = 0;
  std::uint64_t total_late_ = 0;
  std::uint64_t total_errors_ = 0;

  std::once_flag stopped_;
  std::jthread thread_;
};

}  // namespace

std::shared_ptr<Schedule> make_schedule(WorkerRange workers, std::shared_ptr<Clock> clock,
                                        std::shared_ptr<WallClock> wall_clock,
                                        std::shared_ptr<Provider> provider) {
  return std::make_shared<ScheduleImpl>(workers, std::move(clock), std::move(wall_clock),
                                        std::move(provider));
}

}  // namespace tansy

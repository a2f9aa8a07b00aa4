#pragma once

#include <tansy/dictionary.h>
#include <tansy/job.h>

#include <future>
#include <memory>

namespace tansy {

/// Runs jobs at their times on a thread of its own. Its destruction stops it.
class Schedule {
 public:
  struct Insertion {
    /// Ids start at 1.
    std::uint64_t id;
    /// Ready once the schedule's thread has taken the job in.
    std::future<bool> inserted;
  };

  struct Report {
    /// Must not be read before `ready` is.
    std::shared_ptr<Dictionary> dictionary;
    std::future<void> ready;
  };

  virtual ~Schedule() = default;

  /// The job is due after `delay` and expires `lifetime` later. Throws std::invalid_argument for a
  /// null or unnamed job, a delay that is not finite, or a lifetime that is not above zero.
  virtual Insertion insert(std::shared_ptr<Job> job, const Duration& delay,
                           const Duration& lifetime) = 0;

  /// Makes a job due after `due`; a run that starts more than `window` after that counts as late.
  /// Yields false for an unknown id. Throws std::invalid_argument for a `due` that is not finite
  /// or a window that is not above zero.
  virtual std::future<bool> reschedule(std::uint64_t id, const Duration& due,
                                       const Duration& window) = 0;

  /// The schedule's totals and, under "id[<id>].<field>", the state of each job.
  virtual Report to_dictionary() = 0;

  /// Ends the thread, releases the jobs, drops queued work and waits for the work that is running.
  /// Later requests yield false or an empty report. Not to be called by a job or its work.
  virtual void stop() = 0;
};

std::shared_ptr<Schedule> make_schedule(WorkerRange workers, std::shared_ptr<Clock> clock,
                                        std::shared_ptr<WallClock> wall_clock,
                                        std::shared_ptr<Provider> provider = nullptr);

}  // namespace tansy

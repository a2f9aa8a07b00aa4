#pragma once

#include <tansy/clock.h>
#include <tansy/duration.h>
#include <tansy/queue.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tansy {

class Schedule;

/// What a job's body is told about this run.
struct Context {
  std::uint64_t id;
  Schedule& schedule;
  std::shared_ptr<Queue> queue;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<WallClock> wall_clock;
  /// When this run was due, on `clock`.
  Duration target;
};

/// Runs on the schedule's thread, so it hands whatever may block to the context's queue.
class Job {
 public:
  virtual ~Job() = default;

  virtual std::string name() const = 0;
  virtual std::string instance() const = 0;
  virtual std::string to_string() const = 0;

  /// Returns when to run next, on the context's clock; a duration that is not finite ends the job.
  virtual Duration perform(const Context& context) = 0;
};

class JobBase : public Job {
 public:
  explicit JobBase(std::string name, std::string instance = "")
      : name_(std::move(name)), instance_(std::move(instance)) {}

  std::string name() const override { return name_; }
  std::string instance() const override { return instance_; }

  /// "name" or "name[instance]".
  std::string to_string() const override;

 protected:
  /// One period after this run's target; periods that have already passed are skipped.
  static Duration reschedule(const Context& context, const Duration& period);

 private:
  std::string name_;
  std::string instance_;
};

}  // namespace tansy

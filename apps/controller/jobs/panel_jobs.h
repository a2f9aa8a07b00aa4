// The jobs that the front panel depends on.
#pragma once

#include <atomic>

#include "jobs/queueing_job.h"

/// Ticks the legacy timers.
class RecurringJob : public tansy::JobBase {
 public:
  RecurringJob(const tansy::Duration& period, const std::atomic<bool>& shutting_down)
      : JobBase("RTIjob"), period_(period), shutting_down_(shutting_down) {}

  tansy::Duration perform(const tansy::Context& context) override;

 private:
  tansy::Duration period_;
  const std::atomic<bool>& shutting_down_;
};

/// Hands the keypad what is typed on standard input, until that ends.
class WaitForKeyJob : public nusa::QueueingJob {
 public:
  explicit WaitForKeyJob(const tansy::Duration& period) : QueueingJob("WaitForKeyJob", period) {}

 private:
  Work next_work() override;

  std::shared_ptr<std::atomic<bool>> console_open_ = std::make_shared<std::atomic<bool>>(true);
};

#pragma once

#include <tansy/job.h>

#include <functional>
#include <memory>
#include <string>

namespace nusa {

/// A periodic job whose work may block. The work runs on the schedule's queue, and a run that
/// finds the last one unfinished is left out.
class QueueingJob : public tansy::JobBase {
 public:
  /// Cancels work that has not started.
  ~QueueingJob() override;

  tansy::Duration perform(const tansy::Context& context) final;

 protected:
  /// It may outlive the job, so it owns all that it uses.
  using Work = std::function<void()>;

  QueueingJob(std::string name, const tansy::Duration& period)
      : JobBase(std::move(name)), period_(period) {}

  /// Runs on the schedule's thread. Empty when there is nothing to do this time.
  virtual Work next_work() = 0;

 private:
  tansy::Duration period_;
  std::shared_ptr<tansy::DeferredWork> outstanding_;
};

}  // namespace nusa

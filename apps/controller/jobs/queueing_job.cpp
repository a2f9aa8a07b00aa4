#include "jobs/queueing_job.h"

namespace nusa {
namespace {

class QueuedWork : public tansy::DeferredWork {
 public:
  QueuedWork(std::uint64_t id, std::function<void()> body)
      : DeferredWork(id), body_(std::move(body)) {}

  Result perform() override {
    body_();
    return Result::success;
  }

 private:
  std::function<void()> body_;
};

}  // namespace

QueueingJob::~QueueingJob() {
  if (outstanding_) outstanding_->cancel();
}

tansy::Duration QueueingJob::perform(const tansy::Context& context) {
  if (outstanding_ && outstanding_->is_ready()) outstanding_.reset();
  if (Work work = outstanding_ ? nullptr : next_work()) {
    outstanding_ = context.queue->push(std::make_shared<QueuedWork>(context.id, std::move(work)));
  }
  return reschedule(context, period_);
}

}  // namespace nusa

#pragma once

#include <atomic>

#include "jobs/queueing_job.h"

namespace nusa {

/// When "/app_settings" asks for it, sends the prices to every XPBR receiver and to the broadcast
/// address. A destination that fails is logged, and the others are still served.
void send_xpbr_update();

/// Calls `send_xpbr_update` once a period, until the program shuts down.
class XPBRJob : public QueueingJob {
 public:
  XPBRJob(const tansy::Duration& period, const std::atomic<bool>& shutting_down)
      : QueueingJob("XPBRJob", period), shutting_down_(shutting_down) {}

 private:
  Work next_work() override { return shutting_down_ ? nullptr : send_xpbr_update; }

  const std::atomic<bool>& shutting_down_;
};

}  // namespace nusa

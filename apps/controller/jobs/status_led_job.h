#pragma once

#include <pv5controller/log/error_reporter.h>
#include <pylon/publisher.h>

#include "button/button_input.h"
#include "button/status_led.h"
#include "jobs/queueing_job.h"

namespace nusa {

/// Shows the most urgent error on the status LED and publishes it. Codes up to 5 are counted out
/// in blinks, higher ones toggle the LED at every run, and all being well at every tenth.
class StatusLedJob : public QueueingJob {
 public:
  StatusLedJob(const tansy::Duration& period, std::shared_ptr<ErrorReporter> error_reporter,
               std::shared_ptr<pylon::Publisher> publisher,
               std::shared_ptr<ButtonInput> button_input, StatusLed led);

 private:
  Work next_work() override;
  Work toggle_output() const;
  Work pulse_error_code(int code) const;

  std::shared_ptr<ErrorReporter> error_reporter_;
  std::shared_ptr<pylon::Publisher> publisher_;
  std::shared_ptr<ButtonInput> button_input_;
  StatusLed led_;
  int idle_runs_ = 0;
};

}  // namespace nusa

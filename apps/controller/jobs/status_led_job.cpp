#include "jobs/status_led_job.h"

#include <pv5controller/events.h>

namespace nusa {
namespace {

using namespace std::chrono_literals;

constexpr char lcd_status_topic[] = "/event/lcdStatus";
constexpr int highest_pulsed_code = 5;
constexpr int idle_runs_per_toggle = 10;
constexpr auto pulse_frame = 5s;  // lit before the blinks and dark after them
constexpr auto pulse_step = 1s;

}  // namespace

StatusLedJob::StatusLedJob(const tansy::Duration& period,
                           std::shared_ptr<ErrorReporter> error_reporter,
                           std::shared_ptr<pylon::Publisher> publisher,
                           std::shared_ptr<ButtonInput> button_input, StatusLed led)
    : QueueingJob("StatusLedJob", period),
      error_reporter_(std::move(error_reporter)),
      publisher_(std::move(publisher)),
      button_input_(std::move(button_input)),
      led_(std::move(led)) {}

StatusLedJob::Work StatusLedJob::next_work() {
  const auto error = error_reporter_->get_highest_priority_error_code();
  const int code = error ? static_cast<int>(*error) : 0;
  pv5controller::publish_report(publisher_, lcd_status_topic, code,
                                error ? nusa::to_string(*error) : "All Good");
  if (error) return code <= highest_pulsed_code ? pulse_error_code(code) : toggle_output();
  idle_runs_ = (idle_runs_ + 1) % idle_runs_per_toggle;
  return idle_runs_ == 0 ? toggle_output() : nullptr;
}

StatusLedJob::Work StatusLedJob::toggle_output() const {
  return [button = button_input_, led = led_] {
    if (!button->is_status_led_claimed()) led.set(!led.is_on());
  };
}

StatusLedJob::Work StatusLedJob::pulse_error_code(int code) const {
  return [button = button_input_, led = led_, code] {
    if (button->is_status_led_claimed()) return;
    led.hold(true, pulse_frame);
    led.hold(false, pulse_step);
    for (int blink = 0; blink < code; ++blink) {
      led.hold(true, pulse_step);
      led.hold(false, pulse_step);
    }
    pv5controller::sleep_unless_stopped(pulse_frame);
  };
}

}  // namespace nusa

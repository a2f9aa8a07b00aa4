#include "jobs/panel_jobs.h"

#include "panel/front_panel.h"
#include "panel/legacy_timers.h"

tansy::Duration RecurringJob::perform(const tansy::Context& context) {
  panel::tick_legacy_timers(shutting_down_);
  return reschedule(context, period_);
}

WaitForKeyJob::Work WaitForKeyJob::next_work() {
  if (!*console_open_) return nullptr;
  return [open = console_open_] { *open = panel::wait_for_console_key(std::chrono::seconds(1)); };
}

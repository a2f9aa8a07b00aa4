#include <tansy/job.h>
#include <tansy/text.h>

#include <algorithm>

namespace tansy {

std::string JobBase::to_string() const {
  return instance_.empty() ? name_ : cat(name_, '[', instance_, ']');
}

Duration JobBase::reschedule(const Context& context, const Duration& period) {
  const auto now = context.clock->now();
  if (period.is_concept() || period <= Seconds(0)) return now + period;
  const auto behind = std::max<std::int64_t>((now - context.target).nanoseconds(), 0);
  const auto missed = behind / period.nanoseconds();
  return context.target + Duration(missed * period.to_chrono()) + period;
}

}  // namespace tansy

#include <pv5controller/ports/timer.h>

namespace pv5controller {

Timer& Timer::operator=(const Timer& other) noexcept {
  expiry_ = other.expiry_.load();
  return *this;
}

bool Timer::set(std::chrono::duration<double> seconds) {
  expiry_ = now() + duration_cast<std::chrono::milliseconds>(seconds);
  return true;
}

void Timer::clear() { expiry_ = Instant::min(); }

bool Timer::isExpired() const { return expiry_.load() < now(); }

bool LegacyTimer::set(std::uint8_t flags, std::uint16_t count) {
  const bool nothing_to_count = count == 0 && (flags & counts_up) == 0;
  flags_ = nothing_to_count ? expired : flags;
  count_ = count;
  return true;
}

void LegacyTimer::clear() {
  flags_ = 0;
  count_ = 0;
}

void LegacyTimer::tick() { count_ += (flags_ & counts_up) != 0 ? 1 : -1; }

}  // namespace pv5controller

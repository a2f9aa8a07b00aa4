#include "panel/legacy_timers.h"

#include <array>
#include <mutex>

namespace panel {
namespace {

using pv5controller::LegacyTimer;

constexpr unsigned ticks_per_tenth = 10;
constexpr unsigned ticks_per_second = 100;

std::mutex mutex;
std::array<LegacyTimer, legacy_timer_count> timers;
unsigned prescaler = 0;

LegacyTimer copy_of(std::size_t index) {
  const std::lock_guard lock(mutex);
  return index < timers.size() ? timers[index] : LegacyTimer();
}

bool counts_now(std::uint8_t flags) {
  if (flags & LegacyTimer::steps_of_100ms) return prescaler % ticks_per_tenth == 0;
  return !(flags & LegacyTimer::steps_of_1s) || prescaler == 0;
}

void advance(LegacyTimer& timer) {
  if (!timer.isOn() || !counts_now(timer.getFlags())) return;
  timer.tick();
  if (timer.getValue() == 0) {
    timer.set((timer.getFlags() & ~LegacyTimer::running) | LegacyTimer::expired, 0);
  }
}

}  // namespace

void reset_legacy_timers() {
  const std::lock_guard lock(mutex);
  prescaler = 0;
  for (LegacyTimer& timer : timers) timer.clear();
}

bool set_legacy_timer(std::uint8_t flags, std::size_t index, std::uint16_t count) {
  const std::lock_guard lock(mutex);
  return index < timers.size() && timers[index].set(flags, count);
}

void clear_legacy_timer(std::size_t index) {
  const std::lock_guard lock(mutex);
  if (index < timers.size()) timers[index].clear();
}

bool legacy_timer_on(std::size_t index) { return copy_of(index).isOn(); }

bool legacy_timer_expired(std::size_t index) { return copy_of(index).isExpired(); }

std::uint16_t legacy_timer_value(std::size_t index) { return copy_of(index).getValue(); }

void tick_legacy_timers(bool stopping) {
  const std::lock_guard lock(mutex);
  prescaler = (prescaler + 1) % ticks_per_second;
  for (LegacyTimer& timer : timers) {
    if (stopping) {
      timer.set(timer.getFlags() | LegacyTimer::expired, timer.getValue());
    } else {
      advance(timer);
    }
  }
}

}  // namespace panel

#include "panel/legacy_timers.h"

#include <gtest/gtest.h>

namespace panel {
namespace {

using pv5controller::ILegacyTimer;

TEST(LegacyTimers, EachUnitExpiresOnItsOwnTick) {
  const struct {
    std::uint8_t flags;
    std::uint16_t count;
    int ticks;
  } cases[] = {
      {ILegacyTimer::running, 7, 7}, {timer_unit::tenths, 20, 197},
      {timer_unit::seconds, 5, 497}, {timer_unit::tenths | timer_unit::seconds, 2, 17},
      {timer_unit::tenths, 0, 0},    {ILegacyTimer::running | ILegacyTimer::counts_up, 65530, 6},
  };
  for (const auto& [flags, count, expected] : cases) {
    reset_legacy_timers();
    for (int i = 0; i < 3; ++i) tick_legacy_timers(false);
    set_legacy_timer(flags, timer::menu, count);
    int ticks = 0;
    for (; !legacy_timer_expired(timer::menu) && ticks < 1000; ++ticks) tick_legacy_timers(false);
    EXPECT_EQ(ticks, expected);
    EXPECT_FALSE(legacy_timer_on(timer::menu));
  }
}

TEST(LegacyTimers, AStopExpiresEveryTimerOfTheTable) {
  reset_legacy_timers();
  set_legacy_timer(timer_unit::seconds, timer::usb_check, 180);
  EXPECT_FALSE(set_legacy_timer(timer_unit::seconds, legacy_timer_count, 1));
  tick_legacy_timers(true);
  EXPECT_TRUE(legacy_timer_expired(timer::usb_check));
  EXPECT_TRUE(legacy_timer_expired(timer::screen));
  EXPECT_FALSE(legacy_timer_expired(legacy_timer_count));
}

}  // namespace
}  // namespace panel

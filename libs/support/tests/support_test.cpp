#include <gtest/gtest.h>
#include <support/scope_guard.h>
#include <support/strprintf.h>

#include <stdexcept>

namespace {

TEST(Strprintf, FormatsTextOfAnyLength) {
  EXPECT_EQ(strprintf("%s@%u.service", "relay", 7u), "relay@7.service");
  EXPECT_EQ(strprintf("%5000d", 1).size(), 5000u);
}

TEST(Strprintf, ThrowsWhenFormattingFails) {
  EXPECT_THROW(strprintf("%ls", L"\u20ac"), std::bad_alloc);  // not a character of the C locale
}

TEST(ScopeGuard, RunsOnceWhenAnExceptionLeavesTheBlock) {
  int runs = 0;
  const auto fail = [&] {
    SCOPE_EXIT { ++runs; };
    throw std::runtime_error("failed");
  };
  EXPECT_THROW(fail(), std::runtime_error);
  EXPECT_EQ(runs, 1);
}

}  // namespace

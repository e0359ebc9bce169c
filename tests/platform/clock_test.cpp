/*
 * Checks that Sleep and Now use the installed clock, which for a ManualClock turns sleeps into
 * exact, recorded steps, and that ScopedClock puts the previous one back.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"

using namespace kolvane::platform;

TEST(Clock, ManualClockRecordsSleepsAndAdvances) {
  ManualClock clock;
  ScopedClock installed(clock);
  TimePoint start = Now();
  Sleep(100);
  Sleep(Milliseconds(500));
  EXPECT_EQ(Now() - start, Milliseconds(600));
  EXPECT_EQ(clock.sleeps(), (std::vector<Milliseconds>{Milliseconds(100), Milliseconds(500)}));
  EXPECT_EQ(clock.total_slept(), Milliseconds(600));
}

TEST(Clock, ScopeRestoresSystemClock) {
  Clock* before = &CurrentClock();
  {
    ManualClock clock;
    // Declared after clock, so it is destroyed first.
    ScopedClock installed(clock);
    EXPECT_EQ(&CurrentClock(), &clock);
  }
  EXPECT_EQ(&CurrentClock(), before);
}

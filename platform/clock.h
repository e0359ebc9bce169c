// Waiting and reading the time, through one seam.
//
// Every retry, poll and pause of the library calls Sleep() and Now() here rather
// than the system directly, so that a test can install a ManualClock and prove the
// counts and lengths of the waits without waiting for real. The product uses the
// system clock.
#pragma once

#include <chrono>
#include <mutex>
#include <vector>

namespace kolvane::platform {

using Milliseconds = std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint Now() = 0;
  virtual void SleepFor(Milliseconds duration) = 0;
};

// The clock in force: the system clock unless a test has installed another.
Clock& CurrentClock();

// Installs clock for the whole process (nullptr restores the system clock) and
// returns the one it replaces.
Clock* SetClock(Clock* clock);

inline void Sleep(Milliseconds duration) { CurrentClock().SleepFor(duration); }
inline void Sleep(long milliseconds) { CurrentClock().SleepFor(Milliseconds(milliseconds)); }
inline TimePoint Now() { return CurrentClock().Now(); }

// A clock that only moves when slept on: each SleepFor records its length and
// advances the time at once. Thread-safe.
class ManualClock : public Clock {
 public:
  TimePoint Now() override;
  void SleepFor(Milliseconds duration) override;
  void Advance(Milliseconds duration);

  std::vector<Milliseconds> sleeps() const;
  Milliseconds total_slept() const;
  void ClearSleeps();

 private:
  mutable std::mutex mutex_;
  TimePoint now_{};
  std::vector<Milliseconds> sleeps_;
};

// Installs a clock for the life of a scope (tests).
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) : previous_(SetClock(&clock)) {}
  ~ScopedClock() { SetClock(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace kolvane::platform

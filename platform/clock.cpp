/*
 * Keeps one process-wide clock pointer that decides where time and waits come from; null means the
 * system's steady clock. The manual clock turns a wait into a recorded length and a jump of its
 * own time.
 */
#include "platform/clock.h"

#include <atomic>
#include <thread>

namespace kolvane::platform {

namespace {

class SystemClock final : public Clock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void SleepFor(Milliseconds duration) override {
    if (duration.count() > 0) std::this_thread::sleep_for(duration);
  }
};

SystemClock gSystemClock;
std::atomic<Clock*> gClock{nullptr};

}  // namespace

Clock& CurrentClock() {
  Clock* c = gClock.load(std::memory_order_acquire);
  return c ? *c : gSystemClock;
}

// Returns null when the system clock was in force, so passing the result back restores it.
Clock* SetClock(Clock* clock) { return gClock.exchange(clock, std::memory_order_acq_rel); }

TimePoint ManualClock::Now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::SleepFor(Milliseconds duration) {
  std::lock_guard lock(mutex_);
  sleeps_.push_back(duration);
  now_ += duration;
}

// Leaves no record: SleepFor(50) then Advance(100) moves time by 150 ms, but total_slept() gives
// 50.
void ManualClock::Advance(Milliseconds duration) {
  std::lock_guard lock(mutex_);
  now_ += duration;
}

std::vector<Milliseconds> ManualClock::sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

Milliseconds ManualClock::total_slept() const {
  std::lock_guard lock(mutex_);
  Milliseconds total{0};
  for (auto s : sleeps_) total += s;
  return total;
}

void ManualClock::ClearSleeps() {
  std::lock_guard lock(mutex_);
  sleeps_.clear();
}

}  // namespace kolvane::platform

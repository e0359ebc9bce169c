// The waiting part of FileLock, the same on every system: attempts that do not block,
// spaced by a pause that grows to kLongestPause, until the wait has passed.
#include <algorithm>
#include <thread>

#include "platform/file_lock.h"

namespace kolvane::platform {

namespace {

constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{25};

}  // namespace

FileLock::Result FileLock::Lock(const std::string& path, std::chrono::milliseconds wait) {
  if (locked_) return Result::kFailed;
  if (!Open(path)) return Result::kFailed;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause = kFirstPause;
  for (;;) {
    const Result result = TryLock();
    if (result != Result::kBusy) {
      locked_ = result == Result::kLocked;
      if (!locked_) Close();
      return result;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      Close();
      return Result::kBusy;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPause);
  }
}

void FileLock::Unlock() {
  // Closing the file drops its lock.
  Close();
  locked_ = false;
}

bool FileLock::locked() const { return locked_; }

}  // namespace kolvane::platform

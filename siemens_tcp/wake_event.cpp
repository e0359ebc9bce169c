#include "siemens_tcp/wake_event.h"

namespace kolvane::siemens_tcp {

void WakeEvent::Set() {
  std::lock_guard lock(mutex_);
  if (set_) return;
  set_ = true;
  waker_.Signal();
}

void WakeEvent::Reset() {
  std::lock_guard lock(mutex_);
  if (!set_) return;
  set_ = false;
  waker_.Drain();
}

bool WakeEvent::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

int WakeEvent::Wait(platform::SocketHandle socket, std::chrono::milliseconds timeout) {
  if (IsSet()) return platform::kWakerSignalled;
  return platform::WaitReadable(socket, &waker_, timeout);
}

}  // namespace kolvane::siemens_tcp

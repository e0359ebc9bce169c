// The worker's wake-up event: a manual-reset event that a wait on the link's socket
// also watches, so that the worker wakes for a queued record and for arriving bytes
// alike, at once.
#pragma once

#include <chrono>
#include <mutex>

#include "platform/socket.h"

namespace kolvane::siemens_tcp {

class WakeEvent {
 public:
  void Set();
  void Reset();
  bool IsSet() const;

  // Waits until the event is set, socket (kInvalidSocket: none) has something to
  // read, or timeout has passed. Returns platform::kSocketReadable and/or
  // platform::kWakerSignalled, 0 for the time-out; a set event returns at once.
  int Wait(platform::SocketHandle socket, std::chrono::milliseconds timeout);

 private:
  mutable std::mutex mutex_;
  bool set_ = false;         // guarded by mutex_; the waker is signalled exactly while set
  platform::Waker waker_;
};

}  // namespace kolvane::siemens_tcp

// The part of SendAll that every system shares: send what is left, and when the
// send buffer is full wait for room, at most 100 ms at a time, until the data is
// out, the time is up, the caller cancels or the system fails. Each system's
// socket file gives the one send and the one wait.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>

#include "platform/socket.h"

namespace kolvane::platform {

// What one send of the rest of the data did.
struct SendAttempt {
  enum Kind { kWent, kFull, kFailed };
  Kind kind = kFailed;
  std::size_t bytes = 0;  // sent, for kWent
};

// try_send(from, size) sends from the size bytes at from; wait_for_room(limit)
// waits at most limit for room in the send buffer and answers false on failure.
template <typename TrySend, typename WaitForRoom>
SendResult SendWithin(const char* data, std::size_t size, std::chrono::milliseconds timeout,
                      const std::function<bool()>& cancelled, std::size_t* sent, TrySend try_send,
                      WaitForRoom wait_for_room) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t done = 0;
  SendResult result = SendResult::kSent;
  while (done < size) {
    const SendAttempt attempt = try_send(data + done, size - done);
    if (attempt.kind == SendAttempt::kWent) {
      done += attempt.bytes;
      continue;
    }
    if (attempt.kind == SendAttempt::kFailed) {
      result = SendResult::kFailed;
      break;
    }
    // The partner's window and our buffer are full: wait for room, within bounds.
    if (cancelled && cancelled()) {
      result = SendResult::kCancelled;
      break;
    }
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result = SendResult::kTimedOut;
      break;
    }
    if (!wait_for_room(std::min(left, std::chrono::milliseconds(100)))) {
      result = SendResult::kFailed;
      break;
    }
  }
  if (sent) *sent = done;
  return result;
}

}  // namespace kolvane::platform

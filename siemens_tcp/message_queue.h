// A first-in first-out queue of message records shared between the caller's thread
// and the link's worker thread, holding at most a fixed number of records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "siemens_tcp/tcp_ip_msg.h"

namespace kolvane::siemens_tcp {

class MessageQueue {
 public:
  explicit MessageQueue(std::size_t capacity = SIZE_MAX) : capacity_(capacity) {}

  // Appends record; returns the number of records now held. A full queue refuses
  // the record, counts it in Refused() and returns 0.
  std::size_t Push(CTcpIpMsg record);

  // Puts record back in front of the others (a record that could not be sent
  // keeps its place, even in a queue that has filled up meanwhile); returns the
  // number of records now held.
  std::size_t PushFront(CTcpIpMsg record);

  // Moves the oldest record into *out and removes it; returns the number held
  // before the removal. An empty queue returns 0 and leaves *out unchanged.
  std::size_t Pop(CTcpIpMsg* out);

  std::size_t Size() const;
  bool Full() const;
  // Records refused because the queue was full, since the queue was made.
  std::uint64_t Refused() const;

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::deque<CTcpIpMsg> records_;  // guarded by mutex_
  std::uint64_t refused_ = 0;      // guarded by mutex_
};

}  // namespace kolvane::siemens_tcp

// A first-in first-out queue of message records shared between the caller's thread
// and the link's worker thread. Records are copied in and out.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>

#include "siemens_tcp/tcp_ip_msg.h"

namespace kolvane::siemens_tcp {

class MessageQueue {
 public:
  // Appends a copy of record; returns the number of records now held.
  std::size_t Push(const CTcpIpMsg& record);

  // Puts record back in front of the others (a record that could not be sent
  // keeps its place); returns the number of records now held.
  std::size_t PushFront(const CTcpIpMsg& record);

  // Copies the oldest record into *out and removes it; returns the number held
  // before the removal. An empty queue returns 0 and leaves *out unchanged.
  std::size_t Pop(CTcpIpMsg* out);

  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::deque<CTcpIpMsg> records_;
};

}  // namespace kolvane::siemens_tcp

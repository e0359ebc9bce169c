#include "siemens_tcp/message_queue.h"

namespace kolvane::siemens_tcp {

std::size_t MessageQueue::Push(const CTcpIpMsg& record) {
  std::lock_guard lock(mutex_);
  records_.push_back(record);
  return records_.size();
}

std::size_t MessageQueue::PushFront(const CTcpIpMsg& record) {
  std::lock_guard lock(mutex_);
  records_.push_front(record);
  return records_.size();
}

std::size_t MessageQueue::Pop(CTcpIpMsg* out) {
  std::lock_guard lock(mutex_);
  if (records_.empty()) return 0;
  std::size_t held = records_.size();
  *out = records_.front();
  records_.pop_front();
  return held;
}

std::size_t MessageQueue::Size() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

}  // namespace kolvane::siemens_tcp

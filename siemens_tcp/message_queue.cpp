#include "siemens_tcp/message_queue.h"

#include <utility>

namespace kolvane::siemens_tcp {

std::size_t MessageQueue::Push(CTcpIpMsg record) {
  std::lock_guard lock(mutex_);
  if (records_.size() >= capacity_) {
    ++refused_;
    return 0;
  }
  records_.push_back(std::move(record));
  return records_.size();
}

std::size_t MessageQueue::PushFront(CTcpIpMsg record) {
  std::lock_guard lock(mutex_);
  records_.push_front(std::move(record));
  return records_.size();
}

std::size_t MessageQueue::Pop(CTcpIpMsg* out) {
  std::lock_guard lock(mutex_);
  if (records_.empty()) return 0;
  std::size_t held = records_.size();
  *out = std::move(records_.front());
  records_.pop_front();
  return held;
}

std::size_t MessageQueue::Size() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

bool MessageQueue::Full() const {
  std::lock_guard lock(mutex_);
  return records_.size() >= capacity_;
}

std::uint64_t MessageQueue::Refused() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

}  // namespace kolvane::siemens_tcp

// The sequence numbers of outgoing records, shared by the caller's thread and the
// worker: 1, 2, ... record::kLastSequence, then 1 again.
#pragma once

#include <atomic>
#include <cstdint>

#include "siemens_tcp/record_codes.h"

namespace kolvane::siemens_tcp {

class SequenceCounter {
 public:
  // The next number; each call takes a new one.
  std::int32_t Next() {
    std::int32_t last = last_.load(std::memory_order_relaxed);
    std::int32_t next;
    do {
      next = last >= record::kLastSequence ? 1 : last + 1;
    } while (!last_.compare_exchange_weak(last, next, std::memory_order_relaxed));
    return next;
  }

 private:
  std::atomic<std::int32_t> last_{0};
};

}  // namespace kolvane::siemens_tcp

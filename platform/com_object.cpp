/*
 * Counts module locks in one atomic and finds interfaces by scanning a class's table in order.
 */
#include "platform/com_object.h"

namespace kolvane::platform {

namespace {
std::atomic<long> gLocks{0};
}

void LockModule() { gLocks.fetch_add(1, std::memory_order_relaxed); }
void UnlockModule() { gLocks.fetch_sub(1, std::memory_order_relaxed); }
long ModuleLockCount() { return gLocks.load(std::memory_order_relaxed); }

void* FindInterface(void* object, std::span<const InterfaceEntry> table, REFIID iid) {
  // The first match wins; its cast adjusts the address to that base.
  for (const InterfaceEntry& entry : table)
    if (IsEqualGUID(*entry.iid, iid)) return entry.cast(object);
  return nullptr;
}

}  // namespace kolvane::platform

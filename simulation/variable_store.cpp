#include "simulation/variable_store.h"

namespace kolvane::simulation {

namespace {

constexpr int kExternalOffset = 5200;  // + n
constexpr int kG54Offset = 5220;       // + 20 * index + n

}  // namespace

VariableStore::VariableStore() {
  struct Kind {
    int first, last;
    bool zero;  // starts at 0, not vacant
  };
  static constexpr Kind kKinds[] = {
      {100, 999, false},     // common
      {2001, 2999, true},    // tool offsets
      {5201, 5340, true},    // external and G54..G59 work offsets
      {7001, 7960, true},    // G54.1 P1..P48
      {10001, 13999, true},  // tool offsets, large memory
      {14001, 19980, true},  // G54.1 P1..P300
  };
  for (const Kind& k : kKinds) {
    ranges_.push_back({k.first, k.last, values_.size()});
    values_.insert(values_.end(), static_cast<size_t>(k.last - k.first + 1), k.zero ? Value::Of(0.0) : Value::Vacant());
  }
}

Value* VariableStore::Find(int n) {
  for (const Range& r : ranges_)
    if (n >= r.first && n <= r.last) return &values_[r.start + static_cast<size_t>(n - r.first)];
  return nullptr;
}

double VariableStore::WorkOffset(int index, int n) const {
  if (n <= 0) return 0.0;
  const Value* external = Find(kExternalOffset + n);
  const Value* work = Find(kG54Offset + 20 * index + n);
  return (external ? external->Or0() : 0.0) + (work ? work->Or0() : 0.0);
}

}  // namespace kolvane::simulation

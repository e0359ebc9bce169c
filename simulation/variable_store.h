// The macro variables a control keeps outside the calls: the common variables
// (#100 to #999), the tool offsets (#2001 to #2999, #10001 to #13999) and the work
// offsets (#5201 to #5340 external and G54 to G59, #7001 to #7960 and #14001 to
// #19980 the additional ones). All start vacant, except the offsets, which start
// at 0. Local and system variables are the interpreter's.
#pragma once

#include <cstddef>
#include <vector>

#include "simulation/value.h"

namespace kolvane::simulation {

class VariableStore {
 public:
  VariableStore();

  // The storage of variable n; null when n is not one of the store's variables.
  Value* Find(int n);
  const Value* Find(int n) const { return const_cast<VariableStore*>(this)->Find(n); }

  // The offset of axis n (1-based in the axes map) of work offset G54 + index
  // (index 0 to 5) plus the external offset; 0 for an unset value.
  double WorkOffset(int index, int n) const;

 private:
  struct Range {
    int first, last;
    size_t start;  // in values_
  };
  std::vector<Range> ranges_;
  std::vector<Value> values_;
};

}  // namespace kolvane::simulation

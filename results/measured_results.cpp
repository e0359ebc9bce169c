#include "results/measured_results.h"

namespace kolvane::results {

const StoredPoint* MeasuredResults::FindPoint(int32_t high, int32_t low, int32_t index) const {
  for (auto it = points.rbegin(); it != points.rend(); ++it)
    if (it->high == high && it->low == low && it->index == index) return &*it;
  return nullptr;
}

}  // namespace kolvane::results

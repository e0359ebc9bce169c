// The precision rule of DefaultPrecision: which digit counts (before and after the
// decimal point of printed results) a controller accepts, and what it proposes in
// their place. The dialects differ only in the bounds and the defaults.
#pragma once

#include <cstdint>

namespace kolvane::generation {

struct PrecisionRule {
  struct Digits {
    uint32_t left, right;
  };
  uint32_t minEach = 3;        // each count at least this
  uint32_t minSum = 6;         // and their sum within minSum to maxSum
  uint32_t maxSum = 9;
  Digits millimetre{4, 4};     // proposed for a record with Units not 0
  Digits inch{5, 4};           // proposed for Units 0
};

// The base dialect's rule: 3 digits each at least, 6 to 9 together, else 4 and 4
// (millimetre) or 5 and 4 (inch).
inline constexpr PrecisionRule kBasePrecisionRule{};

// Applies rule to the counts (compared as unsigned, so a negative count fails, and
// summed without wrapping round): they stay when each is at least minEach and their
// sum lies in minSum to maxSum; otherwise they become the rule's digits for units
// (0 inch, any other value millimetre). Returns true when they stayed.
inline bool ApplyPrecisionRule(const PrecisionRule& rule, int32_t units, uint32_t& left, uint32_t& right) {
  const uint64_t sum = uint64_t{left} + right;
  if (left >= rule.minEach && right >= rule.minEach && sum >= rule.minSum && sum <= rule.maxSum) return true;
  const PrecisionRule::Digits& digits = units != 0 ? rule.millimetre : rule.inch;
  left = digits.left;
  right = digits.right;
  return false;
}

}  // namespace kolvane::generation

// Controller variable numbers formed from a base and an offset: a macro base plus
// the offset of MV_OPCODEI, the first variable of a wear table plus a tool number,
// VariablesBase plus a variable index. Bases come from the record and from the host
// and can be anything a 32-bit field holds, so the sum is formed in 64 bits and
// checked against the numbers that the receiving side carries; a number outside
// them would wrap onto another variable, or overflow. Every such sum goes through
// VariableNumber, and a caller refuses the operation (E_FAIL, nothing sent or
// written) when it gives nullopt.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace kolvane::machines {

// The variable numbers that one side carries, first to last.
struct VariableRange {
  int64_t first;
  int64_t last;
};

// What program text, request records and the record's own fields carry: a 32-bit
// signed integer.
inline constexpr VariableRange kRecordVariables{std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()};

// What the record's number fields name (macro, tool and variable numbers): 0 to
// INT32_MAX; a sum below 0 names nothing.
inline constexpr VariableRange kRecordNumbers{0, std::numeric_limits<int32_t>::max()};

// base + offset when the sum lies in range; nullopt when it does not. Never
// overflows, whatever the arguments.
constexpr std::optional<int32_t> VariableNumber(int64_t base, int64_t offset,
                                                VariableRange range = kRecordVariables) {
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();
  if ((offset > 0 && base > kMost - offset) || (offset < 0 && base < kLeast - offset)) return std::nullopt;
  const int64_t sum = base + offset;
  // A range wider than 32 bits is cut to them: the result is an int32_t.
  if (sum < range.first || sum > range.last || sum < kRecordVariables.first || sum > kRecordVariables.last)
    return std::nullopt;
  return static_cast<int32_t>(sum);
}

}  // namespace kolvane::machines

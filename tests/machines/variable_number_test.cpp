// VariableNumber: a base plus an offset, formed in 64 bits and checked against the
// numbers the receiving side carries.
#include "machines/variable_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace kolvane::machines {
namespace {

constexpr VariableRange kShort{INT16_MIN, INT16_MAX};

TEST(VariableNumber, SumsInRangeAndNothingElse) {
  struct Case {
    int64_t base, offset;
    VariableRange range;
    std::optional<int32_t> expected;
  };
  const Case cases[] = {
      {500, 24, kRecordVariables, 524},
      {INT32_MAX, 0, kRecordVariables, INT32_MAX},
      {INT32_MAX, 1, kRecordVariables, std::nullopt},
      {INT32_MIN, -1, kRecordVariables, std::nullopt},
      {INT32_MAX, -INT32_MAX, kRecordVariables, 0},
      {INT64_MAX, 1, kRecordVariables, std::nullopt},  // the 64-bit sum itself would overflow
      {INT64_MIN, -1, kRecordVariables, std::nullopt},
      {INT64_MAX, INT64_MIN, kRecordVariables, -1},
      {32723, 44, kShort, 32767},
      {32724, 44, kShort, std::nullopt},
      {-32768, 0, kShort, -32768},
      {-32768, -1, kShort, std::nullopt},
      {0, 5000000000, VariableRange{0, INT64_MAX}, std::nullopt},  // never more than 32 bits
  };
  for (const Case& c : cases)
    EXPECT_EQ(VariableNumber(c.base, c.offset, c.range), c.expected) << c.base << " + " << c.offset;
  static_assert(VariableNumber(7000, 8) == 7008);
}

}  // namespace
}  // namespace kolvane::machines

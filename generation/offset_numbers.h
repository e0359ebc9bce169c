// Program and variable numbers counted from a base of the record: "MacroBase + 7",
// "VariablesBase + 11", "RptMeasZ + 1". The sum is formed in 64 bits and refused
// when it leaves the 32-bit range of the numbers a program can name, so a large base
// never wraps round onto another macro or variable.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/text.h"

namespace kolvane::generation {

// base + offset; nullopt when the sum lies outside INT32_MIN to INT32_MAX.
inline std::optional<int32_t> OffsetNumber(int64_t base, int64_t offset) {
  const int64_t sum = base + offset;
  if (sum < INT32_MIN || sum > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(sum);
}

// The same for a base held as text (MacroBase, SettingsBase), read as scanf's "%d"
// reads it (platform::ScanInt); nullopt also when the text holds no number.
inline std::optional<int32_t> OffsetNumber(std::u16string_view base, int64_t offset) {
  const std::optional<int32_t> number = platform::ScanInt(base);
  if (!number) return std::nullopt;
  return OffsetNumber(int64_t{*number}, offset);
}

}  // namespace kolvane::generation

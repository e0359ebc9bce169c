// Program and variable numbers counted from a base of the record: "MacroBase + 7",
// "VariablesBase + 11", "RptMeasZ + 1". The sum is formed in 64 bits and refused
// when it leaves the 32-bit range of the numbers a program can name, so a large base
// never wraps round onto another macro or variable.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "machines/variable_number.h"
#include "platform/text.h"

namespace kolvane::generation {

// base + offset for a base held as text (MacroBase, SettingsBase), read as scanf's
// "%d" reads it (platform::ScanInt): machines::VariableNumber of that number;
// nullopt also when the text holds no number.
inline std::optional<int32_t> OffsetNumber(std::u16string_view base, int64_t offset) {
  const std::optional<int32_t> number = platform::ScanInt(base);
  if (!number) return std::nullopt;
  return machines::VariableNumber(*number, offset);
}

}  // namespace kolvane::generation

// The options file CNC_HEID.INI of the Heidenhain controller and its channel: the
// generation keys (OFFLINE, BASE_PATH, NO_M2) and the tool-table columns
// (TOOL_LENGTH_FIELD_POS, TOOL_RADIUS_FIELD_POS, TOOL_NEXT_FIELD_POS).
//
// Each line is upper-cased and searched for the keys anywhere in it; lines are read
// whole, whatever their length. A missing file leaves every default.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kolvane::interactive {

inline constexpr std::string_view kHeidenhainOptionsFile = "CNC_HEID.INI";
// The largest tool-table position the file may set: a tool table line is far
// shorter, and a field padded out to a larger one would fill memory.
inline constexpr int32_t kHeidenhainMaxToolColumn = 4096;

// 0-based character positions of the tool table's length and radius fields, and
// the number of characters each field holds.
struct HeidenhainToolColumns {
  int32_t length = 25;
  int32_t radius = 37;
  int32_t width = 10;
};

struct HeidenhainOptions {
  bool offline = false;                     // OFFLINE
  bool noM2 = false;                        // NO_M2
  std::optional<std::u16string> basePath;   // BASE_PATH = <text>, trimmed, upper case
  HeidenhainToolColumns columns;
};

// The file's keys: "TOOL_LENGTH_FIELD_POS " (with its blank) and
// "TOOL_RADIUS_FIELD_POS" with "= <n>" set a column to n - 1;
// "TOOL_NEXT_FIELD_POS = <n>" sets the width to the distance of n - 1 from the
// larger column as it stands then. A column that would fall below 0 or lie beyond
// kHeidenhainMaxToolColumn, a width of 0 or less, or a value that is no number
// leaves the setting as it was.
HeidenhainOptions ParseHeidenhainOptions(std::string_view text);

// The options of kHeidenhainOptionsFile in directory (the current directory when
// empty); the defaults when the file cannot be read.
HeidenhainOptions ReadHeidenhainOptions(const std::filesystem::path& directory);

}  // namespace kolvane::interactive

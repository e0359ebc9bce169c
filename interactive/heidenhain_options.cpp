#include "interactive/heidenhain_options.h"

#include <algorithm>
#include <cstdlib>

#include "platform/file_io.h"
#include "platform/file_path.h"
#include "platform/text.h"

namespace kolvane::interactive {

namespace {

// The integer after the line's first "=", if the line holds one.
std::optional<int32_t> ValueAfterEquals(std::u16string_view line) {
  const size_t equals = line.find(u'=');
  if (equals == std::u16string_view::npos) return std::nullopt;
  return platform::ScanInt(line.substr(equals + 1));
}

// A 1-based position from the file as a 0-based column; nothing below 0 or beyond
// any table line.
std::optional<int32_t> Column(std::u16string_view line) {
  const auto value = ValueAfterEquals(line);
  if (!value || *value < 1 || *value > kHeidenhainMaxToolColumn) return std::nullopt;
  return *value - 1;
}

bool Holds(std::u16string_view line, std::u16string_view key) { return line.find(key) != std::u16string_view::npos; }

void ReadLine(std::string_view raw, HeidenhainOptions& options) {
  if (raw.ends_with('\r')) raw.remove_suffix(1);
  const std::u16string line = platform::ToUpper(platform::FromNarrow(raw));
  if (Holds(line, u"OFFLINE")) options.offline = true;
  if (Holds(line, u"BASE_PATH")) {
    const size_t equals = line.find(u'=');
    if (equals != std::u16string::npos)
      options.basePath = std::u16string(platform::TrimBlanks(std::u16string_view(line).substr(equals + 1)));
  }
  if (Holds(line, u"NO_M2")) options.noM2 = true;

  HeidenhainToolColumns& columns = options.columns;
  if (Holds(line, u"TOOL_LENGTH_FIELD_POS "))
    if (const auto column = Column(line)) columns.length = *column;
  if (Holds(line, u"TOOL_RADIUS_FIELD_POS"))
    if (const auto column = Column(line)) columns.radius = *column;
  if (Holds(line, u"TOOL_NEXT_FIELD_POS")) {
    if (const auto next = Column(line)) {
      const int32_t width = std::abs(*next - std::max(columns.length, columns.radius));
      if (width > 0) columns.width = width;
    }
  }
}

}  // namespace

HeidenhainOptions ParseHeidenhainOptions(std::string_view text) {
  HeidenhainOptions options;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    ReadLine(text.substr(0, newline), options);
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  return options;
}

HeidenhainOptions ReadHeidenhainOptions(const std::filesystem::path& directory) {
  std::string text;
  if (!platform::ReadWholeFile(platform::NarrowPath(directory / kHeidenhainOptionsFile), text)) return {};
  return ParseHeidenhainOptions(text);
}

}  // namespace kolvane::interactive

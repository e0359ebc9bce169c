#include "generation/work_offset.h"

#include <cmath>
#include <optional>
#include <string>

#include "platform/text.h"

namespace kolvane::generation {

namespace {

constexpr double kMaxRotaryAngle = 1e9;
constexpr int32_t kLastDatumRow = 16;

// Matches pattern at the start of text as scanf matches the literal part of a
// format: every character must match, and a blank in the pattern matches any run
// (also none) of white space. The text after the match, or nullopt.
std::optional<std::u16string_view> MatchLiteral(std::u16string_view text, std::u16string_view pattern) {
  for (char16_t want : pattern) {
    if (want == u' ') {
      while (!text.empty() && platform::IsWhiteSpace(text.front())) text.remove_prefix(1);
      continue;
    }
    if (text.empty() || text.front() != want) return std::nullopt;
    text.remove_prefix(1);
  }
  return text;
}

// The number of text read as scanf reads pattern followed by "%d".
std::optional<int32_t> ScanAfter(std::u16string_view text, std::u16string_view pattern) {
  const std::optional<std::u16string_view> rest = MatchLiteral(text, pattern);
  return rest ? platform::ScanInt(*rest) : std::nullopt;
}

}  // namespace

int32_t WorkOffsetIndex(std::u16string_view text) {
  const std::u16string upper = platform::ToUpper(text);
  std::optional<int32_t> n = ScanAfter(upper, u"G54.1 P");
  if (!n) n = ScanAfter(upper, u"G54.1P");
  if (n) return (*n >= 1 && *n <= 300) ? *n + 5 : 0;
  n = ScanAfter(upper, u"G");
  if (n && *n >= 54 && *n <= 59) return *n - 54;
  return 0;
}

int32_t DatumRowOf(std::u16string_view text) {
  std::u16string upper = platform::ToUpper(text);
  std::u16string_view rest = upper;
  while (!rest.empty() && platform::IsWhiteSpace(rest.front())) rest.remove_prefix(1);
  if (rest.empty() || rest.front() != u'H') return 0;
  const std::optional<int32_t> row = platform::ScanInt(rest.substr(1));
  return row && *row >= 0 && *row <= kLastDatumRow ? *row : 0;
}

int32_t WorkOffsetFirstVariable(int32_t index) {
  if (index >= 0 && index <= 5) return 5221 + 20 * index;
  if (index >= 6 && index <= 53) return 6881 + 20 * index;
  if (index >= 54 && index <= 305) return 13881 + 20 * index;
  return 5221;
}

int32_t WorkOffsetBase(int32_t index) {
  if (index >= 0 && index <= 5) return 20 * (index + 261);
  if (index >= 6 && index <= 53) return 20 * (index + 344);
  if (index >= 54 && index <= 305) return 20 * (index + 694);
  return 0;
}

bool NormaliseRotaryAngle(const machines::MachineDefinition& record, double& angle, int32_t table) {
  const double min = table == 0 ? record.MinWLimit : record.MinVLimit;
  const double max = table == 0 ? record.MaxWLimit : record.MaxVLimit;
  double lo = 0.0, hi = 360.0;
  if (max > min) lo = min, hi = max;
  // A NaN or infinite angle would never settle, and one beyond a billion degrees
  // would take millions of turns (or none, where 360 falls below the precision):
  // both are refused. Within that bound the loops run exactly as they stand.
  if (!std::isfinite(angle) || !std::isfinite(lo) || !std::isfinite(hi)) return false;
  if (std::fabs(angle) > kMaxRotaryAngle || std::fabs(lo) > kMaxRotaryAngle || std::fabs(hi) > kMaxRotaryAngle)
    return false;
  while (angle < lo) angle += 360.0;
  while (angle > hi) angle -= 360.0;
  return angle >= lo;
}

}  // namespace kolvane::generation

#include "generation/work_offset.h"

#include <cmath>
#include <optional>
#include <string>

#include "platform/text.h"

namespace kolvane::generation {

namespace {

constexpr double kFullTurn = 360.0;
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

// x modulo a full turn, in [0, 360). std::fmod is exact for every finite x, however
// many turns it holds; only moving a negative remainder up by a turn can round, and
// a result that rounds up to a whole turn is 0.
double TurnRemainder(double x) {
  double r = std::fmod(x, kFullTurn);
  if (r < 0.0) r += kFullTurn;
  return r < kFullTurn ? r : 0.0;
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
  if (max > min) lo = min, hi = max;  // false for a NaN limit: unset
  // A NaN, or an infinity, has no place in the cycle.
  if (!std::isfinite(angle)) return false;
  // The turns are taken in one step: below lo, the angle becomes the first one of its
  // cycle from lo on (what adding 360 until it reaches lo gives); above hi, the last
  // one up to hi. Only an angle outside the limits moves, so an infinite limit never
  // takes part in the arithmetic.
  if (angle < lo) angle = lo + TurnRemainder(TurnRemainder(angle) - TurnRemainder(lo));
  if (angle > hi) angle = hi - TurnRemainder(TurnRemainder(hi) - TurnRemainder(angle));
  return angle >= lo;
}

}  // namespace kolvane::generation

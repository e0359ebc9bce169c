#include "generation/work_offset.h"

#include <cmath>

namespace kolvane::generation {

namespace {

constexpr double kMaxRotaryAngle = 1e9;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// A small scanf over upper-cased text: literals must match, a blank in the pattern
// matches any run (also none) of blanks, %d reads an optionally signed integer
// after optional blanks. Returns false when the text stops matching before the
// number is read (scanf's "no conversion").
class Scanner {
 public:
  explicit Scanner(std::u16string_view text) : text_(text) {}

  bool Literal(std::u16string_view literal) {
    for (char16_t want : literal) {
      if (want == u' ') {
        SkipBlanks();
        continue;
      }
      if (at_ >= text_.size() || Upper(text_[at_]) != want) return false;
      ++at_;
    }
    return true;
  }

  bool Integer(int64_t& value) {
    SkipBlanks();
    bool negative = false;
    if (at_ < text_.size() && (text_[at_] == u'+' || text_[at_] == u'-')) negative = text_[at_++] == u'-';
    if (at_ >= text_.size() || !IsDigit(text_[at_])) return false;
    int64_t v = 0;
    while (at_ < text_.size() && IsDigit(text_[at_])) {
      if (v < 100000000000LL) v = v * 10 + (text_[at_] - u'0');  // saturates far outside any range used
      ++at_;
    }
    value = negative ? -v : v;
    return true;
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
  }
  std::u16string_view text_;
  size_t at_ = 0;
};

bool ScanWithNumber(std::u16string_view text, std::u16string_view literal, int64_t& n) {
  Scanner scanner(text);
  return scanner.Literal(literal) && scanner.Integer(n);
}

}  // namespace

int32_t WorkOffsetIndex(std::u16string_view text) {
  int64_t n = 0;
  if (ScanWithNumber(text, u"G54.1 P", n) || ScanWithNumber(text, u"G54.1P", n))
    return (n >= 1 && n <= 300) ? static_cast<int32_t>(n + 5) : 0;
  if (ScanWithNumber(text, u"G", n) && n >= 54 && n <= 59) return static_cast<int32_t>(n - 54);
  return 0;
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

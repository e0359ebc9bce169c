#include "results/field_scanner.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kolvane::results {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The significant digits of a decimal number's text (no leading or trailing zeros)
// and the power of ten of its first digit; the text is digits with one point at most.
struct Significant {
  std::string digits;
  int exponent = 0;
  bool operator==(const Significant&) const = default;
};

Significant SignificantDigits(std::string_view mantissa, int exponent) {
  Significant s;
  int beforePoint = 0;
  bool point = false;
  for (char c : mantissa) {
    if (c == '.') {
      point = true;
      continue;
    }
    if (s.digits.empty() && c == '0') {
      if (point) --exponent;
      continue;
    }
    s.digits.push_back(c);
    if (!point) ++beforePoint;
  }
  while (!s.digits.empty() && s.digits.back() == '0') s.digits.pop_back();
  s.exponent = s.digits.empty() ? 0 : exponent + beforePoint - 1;
  return s;
}

// Whether value, written in the fewest digits that read back as it, has the digits
// of the text. Texts of up to 15 significant digits always do.
bool KeepsAllDigits(std::string_view mantissa, int exponent, double value) {
  size_t count = 0;
  for (char c : mantissa) count += IsDigit(c);
  if (count <= 15) return true;
  const Significant read = SignificantDigits(mantissa, exponent);
  if (read.digits.size() <= 15) return true;
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  const std::string_view shortest(text, static_cast<size_t>(r.ptr - text));
  const size_t e = shortest.find('e');
  int power = 0;
  std::from_chars(shortest.data() + e + (shortest[e + 1] == '+' ? 2 : 1), shortest.data() + shortest.size(), power);
  return SignificantDigits(shortest.substr(0, e), power) == read;
}

}  // namespace

void FieldScanner::SkipSeparators() {
  while (at_ < text_.size() && IsSeparator(text_[at_])) ++at_;
}

size_t FieldScanner::ScanNumber(int& sign, size_t& mantissa, bool& exponentX) const {
  size_t p = at_;
  const size_t n = text_.size();
  sign = 1;
  exponentX = false;
  if (p < n && (text_[p] == '+' || text_[p] == '-')) {
    if (text_[p] == '-') sign = -1;
    ++p;
    while (p < n && IsBlank(text_[p])) ++p;  // "-   12.5": leading zeros printed as blanks
  }
  mantissa = p;
  size_t digits = 0;
  while (p < n && IsDigit(text_[p])) ++p, ++digits;
  if (p < n && text_[p] == '.') {
    ++p;
    while (p < n && IsDigit(text_[p])) ++p, ++digits;
  }
  if (digits == 0) return std::string_view::npos;
  if (p < n && (text_[p] == 'E' || text_[p] == 'e')) {
    size_t q = p + 1;
    if (q < n && (text_[q] == 'X' || text_[q] == 'x')) {
      exponentX = true;
      ++q;
    }
    if (q < n && (text_[q] == '+' || text_[q] == '-')) ++q;
    if (q == n || !IsDigit(text_[q])) return std::string_view::npos;
    while (q < n && IsDigit(text_[q])) ++q;
    p = q;
  }
  return EndsField(p) ? p : std::string_view::npos;
}

std::optional<int32_t> FieldScanner::Int() {
  SkipSeparators();
  size_t p = at_;
  const size_t n = text_.size();
  bool negative = false;
  if (p < n && (text_[p] == '+' || text_[p] == '-')) {
    negative = text_[p] == '-';
    ++p;
    while (p < n && IsBlank(text_[p])) ++p;
  }
  int64_t value = 0;
  size_t digits = 0;
  for (; p < n && IsDigit(text_[p]); ++p, ++digits) {
    value = value * 10 + (text_[p] - '0');
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  if (p < n && text_[p] == '.') {  // "3." or "3.000": a whole number printed as a real
    ++p;
    while (p < n && text_[p] == '0') ++p;
  }
  if (!EndsField(p)) return std::nullopt;
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  at_ = p;
  return static_cast<int32_t>(value);
}

std::optional<double> FieldScanner::Number() {
  SkipSeparators();
  int sign = 1;
  size_t mantissa = 0;
  bool exponentX = false;
  const size_t end = ScanNumber(sign, mantissa, exponentX);
  if (end == std::string_view::npos) return std::nullopt;
  double value = 0;
  std::from_chars_result r;
  if (!exponentX) {
    r = std::from_chars(text_.data() + mantissa, text_.data() + end, value);
  } else {
    std::string plain(text_.substr(mantissa, end - mantissa));
    plain.erase(plain.find_first_of("Xx"), 1);
    r = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (r.ec == std::errc() && r.ptr != plain.data() + plain.size()) r.ec = std::errc::invalid_argument;
  }
  if (r.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  const std::string_view text = text_.substr(mantissa, end - mantissa);
  size_t e = 0;
  while (e < text.size() && text[e] != 'E' && text[e] != 'e') ++e;
  int exponent = 0;
  if (e < text.size()) {
    size_t digits = e + 1;
    if (text[digits] == 'X' || text[digits] == 'x') ++digits;
    if (text[digits] == '+') ++digits;
    std::from_chars(text.data() + digits, text.data() + text.size(), exponent);
  }
  lastExact_ = KeepsAllDigits(text.substr(0, e), exponent, value);
  at_ = end;
  return sign < 0 ? -value : value;
}

std::optional<char> FieldScanner::Letter() {
  SkipSeparators();
  if (at_ == text_.size()) return std::nullopt;
  const char c = text_[at_];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
  ++at_;
  return c;
}

std::string_view FieldScanner::Word() {
  SkipSeparators();
  const size_t start = at_;
  while (at_ < text_.size() && !IsSeparator(text_[at_])) ++at_;
  return text_.substr(start, at_ - start);
}

std::string_view FieldScanner::Peek() {
  SkipSeparators();
  size_t end = at_;
  while (end < text_.size() && !IsSeparator(text_[end])) ++end;
  return text_.substr(at_, end - at_);
}

std::string_view FieldScanner::Rest() {
  SkipSeparators();
  size_t end = text_.size();
  while (end > at_ && IsSeparator(text_[end - 1])) --end;
  std::string_view rest = text_.substr(at_, end - at_);
  at_ = text_.size();
  return rest;
}

bool FieldScanner::AtEnd() {
  SkipSeparators();
  return at_ == text_.size();
}

}  // namespace kolvane::results

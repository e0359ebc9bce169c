#include "scripting/script_args.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/text.h"
#include "scripting/tcl_words.h"

namespace kolvane::scripting {

void ScriptArgs::Separate() {
  if (any_) text_ += ' ';
  any_ = true;
}

void ScriptArgs::EndWord(size_t start) {
  if (count_ == kMaxPlainWords) {
    plain_ = false;
    return;
  }
  words_[count_++] = {static_cast<uint32_t>(start), static_cast<uint32_t>(text_.size() - start)};
}

ScriptArgs& ScriptArgs::Int(int32_t value) {
  Separate();
  const size_t start = text_.size();
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  text_.append(buffer, end);
  EndWord(start);
  return *this;
}

namespace {

// "%f" of value when it can be had from one rounded product, else false.
//
// For |value| below 2^23 the product value * 10^6 stays below 2^43, so its rounding
// error is at most 2^-10. When the product's fraction is not within 1/64 of one half,
// the exact product rounds to the same integer as the computed one, and that
// integer's digits with the point before the last six are exactly what printf
// writes (which rounds the exact binary value to six places).
bool AppendFixedFast(std::string& text, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 8388608.0)) return false;  // also NaN
  const double scaled = magnitude * 1e6;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1.0 / 64) return false;
  const uint64_t units = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  // Written into a buffer first, so that the text grows once.
  char digits[32];
  char* at = digits;
  if (std::signbit(value)) *at++ = '-';
  at = std::to_chars(at, digits + 24, units / 1000000).ptr;
  *at++ = '.';
  uint64_t rest = units % 1000000;
  for (int i = 5; i >= 0; --i, rest /= 10) at[i] = static_cast<char>('0' + rest % 10);
  text.append(digits, static_cast<size_t>(at + 6 - digits));
  return true;
}

}  // namespace

ScriptArgs& ScriptArgs::Real(double value) {
  Separate();
  const size_t start = text_.size();
  if (!AppendFixedFast(text_, value)) {
    // Large enough for "%f" of the largest double (309 digits before the point).
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec == std::errc()) text_.append(buffer, end);
  }
  EndWord(start);
  return *this;
}

ScriptArgs& ScriptArgs::Letter(char letter) {
  Separate();
  if (letter != '\0') {
    const size_t start = text_.size();
    text_ += letter;
    EndWord(start);
  } else {
    text_ += "{}";  // an empty word keeps the procedure's argument count
    plain_ = false;
  }
  return *this;
}

ScriptArgs& ScriptArgs::Text(std::u16string_view text) {
  plain_ = false;
  Separate();
  AppendTclWord(text_, platform::ToNarrow(text));
  return *this;
}

ScriptArgs& ScriptArgs::Words(std::u16string_view text) {
  plain_ = false;
  Separate();
  AppendTclWords(text_, platform::ToNarrow(text));
  return *this;
}

ScriptArgs& ScriptArgs::Raw(std::string_view text) {
  plain_ = false;
  text_ += text;
  return *this;
}

}  // namespace kolvane::scripting

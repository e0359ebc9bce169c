#include "scripting/script_args.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/format.h"
#include "platform/text.h"
#include "scripting/tcl_words.h"

namespace kolvane::scripting {

void ScriptArgs::AppendLong(const char* text, size_t length) {
  if (long_.empty()) {
    long_.reserve(2 * (size_ + length));
    long_.assign(inline_.data(), size_);
  }
  long_.append(text, length);
  size_ = long_.size();
}

ScriptArgs& ScriptArgs::Int(int32_t value) {
  Separate();
  const size_t start = size_;
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  Append(buffer, static_cast<size_t>(end - buffer));
  EndWord(start);
  return *this;
}

ScriptArgs& ScriptArgs::Real(double value) {
  Separate();
  const size_t start = size_;
  // The digits go straight into the inline text while it has room for any of them.
  if (long_.empty() && inline_.size() - size_ >= platform::kFixedPointDigits) {
    if (const char* last = platform::FixedPointDigits(inline_.data() + size_, value, 6)) {
      size_ = static_cast<size_t>(last - inline_.data());
      EndWord(start);
      return *this;
    }
  }
  char digits[platform::kFixedPointDigits];
  if (const char* last = platform::FixedPointDigits(digits, value, 6)) {
    Append(digits, static_cast<size_t>(last - digits));
  } else {
    // Large enough for "%f" of the largest double (309 digits before the point).
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec == std::errc()) Append(buffer, static_cast<size_t>(end - buffer));
  }
  EndWord(start);
  return *this;
}

ScriptArgs& ScriptArgs::Letter(char letter) {
  Separate();
  if (letter != '\0') {
    const size_t start = size_;
    Append(letter);
    EndWord(start);
  } else {
    Append("{}");  // an empty word keeps the procedure's argument count
    plain_ = false;
  }
  return *this;
}

ScriptArgs& ScriptArgs::Text(std::u16string_view text) {
  plain_ = false;
  Separate();
  std::string word;
  AppendTclWord(word, platform::ToNarrow(text));
  Append(word);
  return *this;
}

ScriptArgs& ScriptArgs::Words(std::u16string_view text) {
  plain_ = false;
  Separate();
  std::string words;
  AppendTclWords(words, platform::ToNarrow(text));
  Append(words);
  return *this;
}

ScriptArgs& ScriptArgs::Raw(std::string_view text) {
  plain_ = false;
  Append(text);
  return *this;
}

}  // namespace kolvane::scripting

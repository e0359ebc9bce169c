#include "scripting/script_args.h"

#include <charconv>

#include "platform/text.h"
#include "scripting/tcl_words.h"

namespace kolvane::scripting {

void ScriptArgs::Separate() {
  if (any_) text_ += ' ';
  any_ = true;
}

ScriptArgs& ScriptArgs::Int(int32_t value) {
  Separate();
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  text_.append(buffer, end);
  return *this;
}

ScriptArgs& ScriptArgs::Real(double value) {
  Separate();
  // Large enough for "%f" of the largest double (309 digits before the point).
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (ec == std::errc()) text_.append(buffer, end);
  return *this;
}

ScriptArgs& ScriptArgs::Letter(char letter) {
  Separate();
  if (letter != '\0') text_ += letter;
  return *this;
}

ScriptArgs& ScriptArgs::Text(std::u16string_view text) {
  Separate();
  AppendTclWord(text_, platform::ToNarrow(text));
  return *this;
}

ScriptArgs& ScriptArgs::Words(std::u16string_view text) {
  Separate();
  AppendTclWords(text_, platform::ToNarrow(text));
  return *this;
}

ScriptArgs& ScriptArgs::Raw(std::string_view text) {
  text_ += text;
  return *this;
}

}  // namespace kolvane::scripting

// The argument text of one scripted procedure call.
//
// Numbers are written as C's "%d" and "%f" write them ("%f": six decimals, a point
// whatever the locale); each item after the first is preceded by one space, so a
// sequence of items reads as a format such as "%f %f {%s} %d" does. String items
// become exactly one Tcl word each (see tcl_words.h); Words() passes a text as the
// words it holds. Absent (null) strings are the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kolvane::scripting {

class ScriptArgs {
 public:
  // Room for the usual argument list (a few numbers), so that building it
  // allocates once.
  ScriptArgs() { text_.reserve(kUsualLength); }
  ScriptArgs& Int(int32_t value);
  ScriptArgs& Real(double value);
  ScriptArgs& Letter(char letter);            // "%c"; '\0' gives an empty word
  ScriptArgs& Text(std::u16string_view text);  // one word
  ScriptArgs& Words(std::u16string_view text); // split at white space
  ScriptArgs& Raw(std::string_view text);      // appended as it stands, no separator

  const std::string& str() const { return text_; }

 private:
  static constexpr size_t kUsualLength = 96;
  void Separate();
  std::string text_;
  bool any_ = false;
};

}  // namespace kolvane::scripting

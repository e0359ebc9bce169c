// The argument text of one scripted procedure call.
//
// Numbers are written as C's "%d" and "%f" write them ("%f": six decimals, a point
// whatever the locale); each item after the first is preceded by one space, so a
// sequence of items reads as a format such as "%f %f {%s} %d" does. String items
// become exactly one Tcl word each (see tcl_words.h); Words() passes a text as the
// words it holds. Absent (null) strings are the empty text.
//
// A list of numbers and letters alone (MoveTo, Measure, OutputStoredPointBC) is
// plain: its words are known one by one, so the call can hand them to Tcl as they
// are instead of having Tcl parse the text again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kolvane::scripting {

class ScriptArgs {
 public:
  static constexpr size_t kMaxPlainWords = 16;  // a longer list is not plain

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

  // True while every item is a number or a letter (each exactly one word, none
  // needing quotes); then words() holds them in order.
  bool plain() const { return plain_; }
  size_t wordCount() const { return count_; }
  std::string_view word(size_t i) const { return std::string_view(text_).substr(words_[i].first, words_[i].second); }

 private:
  static constexpr size_t kUsualLength = 96;
  void Separate();
  void EndWord(size_t start);  // the item written from start is one plain word
  std::string text_;
  bool any_ = false;
  bool plain_ = true;
  size_t count_ = 0;
  std::array<std::pair<uint32_t, uint32_t>, kMaxPlainWords> words_{};  // offset, length
};

}  // namespace kolvane::scripting

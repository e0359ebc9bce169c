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
#include <cstring>
#include <string>
#include <string_view>

namespace kolvane::scripting {

class ScriptArgs {
 public:
  static constexpr size_t kMaxPlainWords = 16;  // a longer list is not plain

  ScriptArgs& Int(int32_t value);
  ScriptArgs& Real(double value);
  ScriptArgs& Letter(char letter);            // "%c"; '\0' gives an empty word
  ScriptArgs& Text(std::u16string_view text);  // one word
  ScriptArgs& Words(std::u16string_view text); // split at white space
  ScriptArgs& Raw(std::string_view text);      // appended as it stands, no separator

  std::string_view str() const { return {data(), size_}; }

  // True while every item is a number or a letter (each exactly one word, none
  // needing quotes); then words() holds them in order.
  bool plain() const { return plain_; }
  size_t wordCount() const { return count_; }
  std::string_view word(size_t i) const { return {data() + words_[i].first, words_[i].second}; }

 private:
  // The usual argument list (a few numbers) is written in place, without touching
  // the heap; a longer one moves to long_.
  static constexpr size_t kInlineLength = 256;
  const char* data() const { return long_.empty() ? inline_.data() : long_.data(); }
  void Append(const char* text, size_t length) {
    if (long_.empty() && size_ + length <= inline_.size()) {
      std::memcpy(inline_.data() + size_, text, length);
      size_ += length;
    } else {
      AppendLong(text, length);
    }
  }
  void AppendLong(const char* text, size_t length);
  void Append(std::string_view text) { Append(text.data(), text.size()); }
  void Append(char c) { Append(&c, 1); }
  void Separate() {
    if (any_) Append(' ');
    any_ = true;
  }
  // The item written from start is one plain word.
  void EndWord(size_t start) {
    if (count_ == kMaxPlainWords) {
      plain_ = false;
      return;
    }
    words_[count_++] = {static_cast<uint32_t>(start), static_cast<uint32_t>(size_ - start)};
  }
  std::array<char, kInlineLength> inline_;
  std::string long_;  // the text once it outgrows inline_, else empty
  size_t size_ = 0;
  bool any_ = false;
  bool plain_ = true;
  size_t count_ = 0;
  std::array<std::pair<uint32_t, uint32_t>, kMaxPlainWords> words_{};  // offset, length
};

}  // namespace kolvane::scripting

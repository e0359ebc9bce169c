// Reads the fields of one printed record from left to right. Numbers are read in
// every form the controls print them: a sign or none ("+" or a blank for positive
// values), blanks between the sign and the digits (leading zeros printed as blanks),
// leading zeros or none (".5000"), a trailing decimal point ("12."), and an
// exponent ("1.5E-05", Siemens' "1.5EX-05").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kolvane::results {

class FieldScanner {
 public:
  // separators: the characters that stand between fields: blank and tab, then any
  // others (Okuma's comma).
  FieldScanner(std::string_view text, std::string_view separators) : text_(text), separators_(separators) {}

  // Every reader first skips the separators before its field. A field must end at a
  // separator or at the end of the text. On failure the reader returns nothing and
  // the position stays at the start of the field.

  // A 32-bit integer: sign, digits, and a decimal point followed by zeros at most.
  std::optional<int32_t> Int();
  // A finite number.
  std::optional<double> Number();
  // Whether the last number read is the double it was read as, digit for digit: false
  // for a text with more significant digits than a double keeps (an integer past
  // 2^53, a fraction of 20 digits) that the double does not give back.
  bool LastNumberExact() const { return lastExact_; }
  // One ASCII letter; the separator after it may be missing ("M0041...").
  std::optional<char> Letter();
  // The text up to the next separator; empty at the end.
  std::string_view Word();
  // Everything left, without separators at either end.
  std::string_view Rest();
  // Whether nothing but separators is left.
  bool AtEnd();

  // The text from the position on, separators included.
  std::string_view Remaining() const { return text_.substr(at_); }
  // The field at the position, for messages: the text up to the next separator.
  std::string_view Peek();

 private:
  // Blanks and tabs first: they are the separators of every form, and the test runs
  // for every character read.
  bool IsSeparator(char c) const {
    return c == ' ' || c == '\t' || (separators_.size() > 2 && separators_.find(c) != std::string_view::npos);
  }
  bool EndsField(size_t at) const { return at == text_.size() || IsSeparator(text_[at]); }
  void SkipSeparators();
  // Scans a number from at_: the end of its text, or npos when there is none. sign
  // is -1 or 1; mantissa is where the digits start; exponentX tells whether the
  // exponent is written "EX".
  size_t ScanNumber(int& sign, size_t& mantissa, bool& exponentX) const;

  std::string_view text_;
  std::string_view separators_;
  size_t at_ = 0;
  bool lastExact_ = true;
};

}  // namespace kolvane::results

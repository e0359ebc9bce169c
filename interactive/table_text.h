// TableText: a table file of a control (tool, datum, preset or exchange table) held
// in memory for editing. Each line keeps its own line end ("\r\n", "\n", or none for
// a last line without one), so that a file comes out byte for byte as it came in,
// except for the fields that were written.
//
// The edits are those a fixed-width table takes: a field is written over its own
// characters only. A line that ends before the field is padded with blanks first,
// and nothing ever runs into the next line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kolvane::interactive {

class TableText {
 public:
  // Splits bytes into lines; a line ends after each "\n" (a "\r" before it belongs
  // to the line end).
  explicit TableText(std::string_view bytes);

  size_t size() const { return lines_.size(); }
  // The text of line i without its line end.
  std::string_view Line(size_t i) const { return lines_[i].text; }

  // Replaces the text of line i whole (its line end stays).
  void ReplaceLine(size_t i, std::string_view text);

  // Blanks the field of width characters at column (padding the line with blanks to
  // column + width when it is shorter) and writes text at its start. False, and the
  // line unchanged, when text is longer than the field.
  bool WriteField(size_t i, size_t column, size_t width, std::string_view text);

  // Every line with its line end.
  std::string Bytes() const;

 private:
  struct Entry {
    std::string text;
    std::string end;
  };
  std::vector<Entry> lines_;
};

}  // namespace kolvane::interactive

#include "interactive/table_text.h"

namespace kolvane::interactive {

TableText::TableText(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t newline = bytes.find('\n');
    const size_t length = newline == std::string_view::npos ? bytes.size() : newline + 1;
    std::string_view line = bytes.substr(0, length);
    bytes.remove_prefix(length);
    size_t endLength = 0;
    if (line.ends_with('\n')) endLength = line.ends_with("\r\n") ? 2 : 1;
    lines_.push_back({std::string(line.substr(0, line.size() - endLength)), std::string(line.substr(line.size() - endLength))});
  }
}

void TableText::ReplaceLine(size_t i, std::string_view text) { lines_[i].text = std::string(text); }

bool TableText::WriteField(size_t i, size_t column, size_t width, std::string_view text) {
  if (text.size() > width) return false;
  std::string& line = lines_[i].text;
  if (line.size() < column + width) line.resize(column + width, ' ');
  line.replace(column, width, width, ' ');
  line.replace(column, text.size(), text);
  return true;
}

std::string TableText::Bytes() const {
  std::string out;
  for (const Entry& entry : lines_) {
    out += entry.text;
    out += entry.end;
  }
  return out;
}

}  // namespace kolvane::interactive

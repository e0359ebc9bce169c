// Splits generated Heidenhain text into its program lines and the side files that
// travel inside it: a line "$$<name>" opens a side file, each following "$<line>"
// is one line of it, "$~" closes it. Tests compare each part on its own, which keeps
// the expected texts readable.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kolvane::dialects::testing {

struct SideFile {
  std::u16string name;
  std::u16string text;  // its lines, each ending in CR LF
  bool operator==(const SideFile&) const = default;
};

struct SplitText {
  std::u16string program;       // the lines that are not side-file lines, with their CR LF
  std::vector<SideFile> files;  // in the order they were opened
  // False when a "$" line stands outside a side file, a side file opens inside
  // another, a side file is left open, or a line does not end in CR LF.
  bool wellFormed = true;
};

inline SplitText SplitSideFiles(std::u16string_view text) {
  SplitText out;
  bool open = false;
  while (!text.empty()) {
    const size_t end = text.find(u"\r\n");
    if (end == std::u16string_view::npos) {
      out.wellFormed = false;
      out.program += text;
      break;
    }
    const std::u16string_view line = text.substr(0, end);
    text.remove_prefix(end + 2);
    if (line.starts_with(u"$$")) {
      if (open) out.wellFormed = false;
      out.files.push_back({std::u16string(line.substr(2)), {}});
      open = true;
    } else if (line == u"$~") {
      if (!open) out.wellFormed = false;
      open = false;
    } else if (line.starts_with(u"$")) {
      if (!open) {
        out.wellFormed = false;
        continue;
      }
      out.files.back().text += line.substr(1);
      out.files.back().text += u"\r\n";
    } else {
      out.program += line;
      out.program += u"\r\n";
    }
  }
  if (open) out.wellFormed = false;
  return out;
}

}  // namespace kolvane::dialects::testing

#include "scripting/tcl_words.h"

namespace kolvane::scripting {

namespace {

bool IsTclSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Characters that end or change a bare word.
bool IsSpecial(char c) {
  switch (c) {
    case '{': case '}': case '[': case ']': case '$': case '\\': case '"': case ';': case '#': case '\0':
      return true;
    default:
      return IsTclSpace(c);
  }
}

// Inside braces Tcl substitutes nothing; only braces and backslashes (which could
// unbalance them or join lines) and a zero byte (which would end the C string) need
// the other form.
bool FitsInBraces(std::string_view text) {
  for (char c : text)
    if (c == '{' || c == '}' || c == '\\' || c == '\0') return false;
  return true;
}

void AppendEscaped(std::string& command, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\n': command += "\\n"; break;
      case '\r': command += "\\r"; break;
      case '\t': command += "\\t"; break;
      case '\v': command += "\\v"; break;
      case '\f': command += "\\f"; break;
      case '\0': command += "\\000"; break;  // three octal digits: never joins a following digit
      default:
        if (IsSpecial(c)) command += '\\';
        command += c;
    }
  }
}

}  // namespace

void AppendTclWord(std::string& command, std::string_view text) {
  if (FitsInBraces(text)) {
    command += '{';
    command += text;
    command += '}';
  } else {
    AppendEscaped(command, text);
  }
}

void AppendTclWords(std::string& command, std::string_view text) {
  bool first = true;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsTclSpace(text[i])) ++i;
    size_t end = i;
    while (end < text.size() && !IsTclSpace(text[end])) ++end;
    if (end == i) break;
    const std::string_view piece = text.substr(i, end - i);
    if (!first) command += ' ';
    first = false;
    bool plain = true;
    for (char c : piece) plain = plain && !IsSpecial(c);
    if (plain)
      command += piece;
    else
      AppendTclWord(command, piece);
    i = end;
  }
}

}  // namespace kolvane::scripting

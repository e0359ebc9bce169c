#include "tools/kolvane/number_text.h"

#include <charconv>

namespace kolvane::tools {

void AppendShortestNumber(std::string& out, double value) {
  char buffer[64];
  const double magnitude = value < 0 ? -value : value;
  const bool plain = magnitude == 0 || (magnitude >= 1e-9 && magnitude < 1e15);
  const auto r = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                       : std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

std::string ShortestNumber(double value) {
  std::string text;
  AppendShortestNumber(text, value);
  return text;
}

}  // namespace kolvane::tools

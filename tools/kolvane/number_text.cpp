#include "tools/kolvane/number_text.h"

#include <charconv>
#include <cmath>

namespace kolvane::tools {

void AppendShortestNumber(std::string& out, double value) {
  char buffer[64];
  // Whole numbers (a table angle of 0, 90) by the integer conversion, the same text faster.
  if (value == std::trunc(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value))) {
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value)).ptr);
    return;
  }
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

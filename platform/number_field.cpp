#include "platform/number_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kolvane::platform {

bool FitsNumberField(double value, int decimals) {
  constexpr int kMostDecimals = 17;
  // Seventeen digits or more (or no number at all) never fit; below that the text is
  // short and tells whether rounding carried into one more digit.
  if (!std::isfinite(value) || std::fabs(value) >= 1e16) return false;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, kMostDecimals), value);
  const char* digit = text[0] == '-' ? text + 1 : text;
  int count = 0;
  while (digit[count] >= '0' && digit[count] <= '9') ++count;
  return count <= kNumberFieldDigits;
}

bool AllFitNumberFields(std::initializer_list<double> values, int decimals) {
  for (double value : values)
    if (!FitsNumberField(value, decimals)) return false;
  return true;
}

}  // namespace kolvane::platform

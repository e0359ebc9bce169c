/*
 * Splits each UTF-16 code unit into four 4-bit groups, highest first, and writes their digits into
 * a string sized in advance.
 */
#include "generation/hex_encode.h"

namespace kolvane::generation {

std::u16string HexEncode(std::u16string_view text) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string out(text.size() * 4, u'0');
  size_t at = 0;
  for (char16_t unit : text) {
    out[at++] = kDigits[(unit >> 12) & 0xF];
    out[at++] = kDigits[(unit >> 8) & 0xF];
    out[at++] = kDigits[(unit >> 4) & 0xF];
    out[at++] = kDigits[unit & 0xF];
  }
  return out;
}

}  // namespace kolvane::generation

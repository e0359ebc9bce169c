#include "results/record_text.h"

#include "platform/text.h"

namespace kolvane::results {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    size_t length;
    char32_t c;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      length = 2, c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3, c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4, c = b & 0x07;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char t = static_cast<unsigned char>(bytes[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::optional<std::string> DecodeHexText(std::string_view hex) {
  std::u16string units;
  units.reserve(hex.size() / 4);
  int digits = 0;
  char16_t unit = 0;
  for (char c : hex) {
    if (c == ' ' || c == '\t') continue;
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    unit = static_cast<char16_t>(unit << 4 | d);
    if (++digits == 4) {
      units.push_back(unit);
      unit = 0;
      digits = 0;
    }
  }
  if (digits != 0) return std::nullopt;
  return platform::ToUtf8(units);
}

std::string PrintedText(std::string_view bytes) {
  if (IsUtf8(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      text.push_back(ch);
    } else {
      text.push_back(static_cast<char>(0xC0 | (b >> 6)));
      text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return text;
}

}  // namespace kolvane::results

namespace kolvane::results {

std::string Excerpt(std::string_view bytes, size_t limit) {
  if (bytes.size() <= limit) return PrintedText(bytes);
  size_t cut = limit;
  // Not inside a UTF-8 sequence: back up over continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
  return PrintedText(bytes.substr(0, cut)) + "... (" + std::to_string(bytes.size()) + " bytes)";
}

}  // namespace kolvane::results

#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <cwctype>

namespace kolvane::platform {

namespace {

// Decodes one code point from UTF-16 at text[i], advancing i. Lone surrogates come
// back as themselves so that the caller can replace them.
char32_t NextCodePoint(std::u16string_view text, size_t& i) {
  char32_t c = text[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size()) {
    char32_t low = text[i];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++i;
      return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return c;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

#ifndef _WIN32  // the Windows conversions are in text_win32.cpp
bool IsAscii(std::u16string_view text) {
  for (char16_t c : text)
    if (c >= 0x80) return false;
  return true;
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

#endif

}  // namespace

#ifndef _WIN32
std::string ToNarrow(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  if (IsAscii(text)) {
    for (char16_t c : text) out.push_back(static_cast<char>(c));
    return out;
  }
  std::mbstate_t state{};
  char buf[MB_LEN_MAX];
  for (size_t i = 0; i < text.size();) {
    char32_t c = NextCodePoint(text, i);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    size_t n = (c >= 0xD800 && c <= 0xDFFF) ? static_cast<size_t>(-1)
                                            : std::wcrtomb(buf, static_cast<wchar_t>(c), &state);
    if (n == static_cast<size_t>(-1)) {
      out.push_back('?');
      state = std::mbstate_t{};
    } else {
      out.append(buf, n);
    }
  }
  return out;
}

std::u16string FromNarrow(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  if (IsAscii(text)) {
    for (char c : text) out.push_back(static_cast<char16_t>(c));
    return out;
  }
  std::mbstate_t state{};
  for (size_t i = 0; i < text.size();) {
    wchar_t wc;
    size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      out.push_back(u'?');
      state = std::mbstate_t{};
      ++i;
    } else if (n == 0) {
      out.push_back(0);
      ++i;
    } else {
      AppendUtf16(out, static_cast<char32_t>(wc));
      i += n;
    }
  }
  return out;
}
#endif  // _WIN32

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = NextCodePoint(text, i);
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  auto cont = [&](size_t k) {
    return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
  };
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    char32_t c;
    size_t len;
    if (b < 0x80) {
      c = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0 && cont(1)) {
      c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      len = 2;
      if (c < 0x80) c = 0xFFFD;
    } else if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
      c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
          (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      len = 3;
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    } else if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
      c = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
          ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
          (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
      len = 4;
      if (c < 0x10000 || c > 0x10FFFF) c = 0xFFFD;
    } else {
      c = 0xFFFD;
      len = 1;
    }
    AppendUtf16(out, c);
    i += len;
  }
  return out;
}

std::u16string Widen(std::string_view ascii) {
  std::u16string out(ascii.size(), u'\0');
  for (size_t i = 0; i < ascii.size(); ++i) out[i] = static_cast<unsigned char>(ascii[i]);
  return out;
}

bool IsLineBreak(char16_t c) {
  return c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\u0085' || c == u'\u2028' ||
         c == u'\u2029';
}

bool HasLineBreak(std::u16string_view text) {
  for (char16_t c : text)
    if (IsLineBreak(c)) return true;
  return false;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool IsWhiteSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

namespace {

// text without the characters that trimmed accepts at both ends.
std::u16string_view TrimBoth(std::u16string_view text, bool (*trimmed)(char16_t)) {
  while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::u16string_view TrimBlanks(std::u16string_view text) { return TrimBoth(text, IsBlank); }

std::u16string_view TrimWhiteSpace(std::u16string_view text) { return TrimBoth(text, IsWhiteSpace); }

std::u16string ToUpper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(std::towupper(static_cast<wint_t>(c)));
  return out;
}

std::optional<int32_t> ScanInt(std::u16string_view text, std::u16string_view* rest) {
  size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i >= text.size() || text[i] < u'0' || text[i] > u'9') {
    if (rest != nullptr) *rest = text;
    return std::nullopt;
  }
  // The magnitude stops growing one past INT32_MAX, where both signs saturate.
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min(value * 10 + (text[i] - u'0'), kLimit);
  if (rest != nullptr) *rest = text.substr(i);
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::optional<double> ScanDouble(std::u16string_view text, std::u16string_view* rest) {
  if (rest != nullptr) *rest = text;
  size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  const bool negative = i < text.size() && text[i] == u'-';
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  // The number's characters are ASCII (digits, point, exponent, inf/nan): from_chars
  // reads them without the locale and stops where the number ends.
  std::string number;
  for (size_t j = i; j < text.size(); ++j) {
    const char16_t c = text[j];
    const bool exponentSign = (c == u'+' || c == u'-') && !number.empty() && (number.back() == 'e' || number.back() == 'E');
    if (!(c < 0x80 && (std::isalnum(static_cast<int>(c)) || c == u'.')) && !exponentSign) break;
    number += static_cast<char>(c);
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc()) return std::nullopt;
  if (rest != nullptr) *rest = text.substr(i + static_cast<size_t>(end - number.data()));
  return negative ? -value : value;
}

}  // namespace kolvane::platform

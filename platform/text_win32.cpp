// Narrow text on Windows is the ANSI code page of the process (CP_ACP): what the
// system's "A" functions, Tcl and the FOCAS library take. A character that the code
// page cannot represent becomes "?", never a look-alike ("best fit") character.
// Where the ANSI code page is UTF-8, narrow text is UTF-8.
#ifdef _WIN32
#include <climits>

#include "platform/text.h"
#include "platform/windows_text.h"

namespace kolvane::platform {

namespace {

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

}  // namespace

std::string ToNarrow(std::u16string_view text) {
  if (IsAscii(text)) return std::string(text.begin(), text.end());
  if (GetACP() == CP_UTF8) return ToUtf8(text);
  if (text.size() > INT_MAX) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, "?", nullptr);
  if (n <= 0) return std::string(text.size(), '?');
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, out.data(), n, "?", nullptr);
  return out;
}

std::u16string FromNarrow(std::string_view text) {
  if (IsAscii(text)) return std::u16string(text.begin(), text.end());
  if (GetACP() == CP_UTF8) return FromUtf8(text);
  if (text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (n <= 0) return std::u16string(text.size(), u'?');
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, out.data(), n);
  return FromWide(out);
}

}  // namespace kolvane::platform
#endif

// Text helpers for the Windows implementations in platform/ (the *_win32.cpp
// files): the library's UTF-16 text as the system's wide strings and back, and
// the system's text for an error code. Included only on Windows.
#pragma once

#include <string>
#include <string_view>

#include "platform/com.h"

namespace kolvane::platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 code units");

inline std::wstring Wide(std::u16string_view text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline std::u16string FromWide(std::wstring_view text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

// The system's description of a Win32 error code, as UTF-16 without the trailing
// line break; "error <code>" when the system has none.
std::u16string SystemErrorText(DWORD code);

}  // namespace kolvane::platform

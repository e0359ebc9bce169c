#include "platform/environment.h"

#include <cstdlib>

#ifdef _WIN32
#include "platform/text.h"
#include "platform/windows_text.h"
#endif

namespace kolvane::platform {

#ifdef _WIN32
std::optional<std::string> EnvironmentVariable(const char* name) {
  const std::wstring wideName(name, name + std::char_traits<char>::length(name));
  std::wstring value;
  // The value may grow between the two calls; ask again with the size it has then.
  for (int attempt = 0; attempt < 4; ++attempt) {
    SetLastError(ERROR_SUCCESS);
    const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (needed == 0) {
      return std::nullopt;  // not set, or set to the empty text
    }
    value.assign(needed, L'\0');
    const DWORD n = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    if (n < needed) {
      if (n == 0) return std::nullopt;
      value.resize(n);
      return ToNarrow(FromWide(value));
    }
  }
  return std::nullopt;
}
#else
std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}
#endif

}  // namespace kolvane::platform

// Process enumeration on Windows: the process ids from EnumProcesses, in id order,
// each asked for the full name of its image, which is then brought to its long
// form as found on disk (no 8.3 short names). Names come and go as narrow text
// (the ANSI code page), the form in which the callers join them with other paths
// and open files with them.
#ifdef _WIN32
#include <algorithm>
#include <vector>

#include "platform/host_process.h"
#include "platform/text.h"
#include "platform/windows_text.h"  // windows.h first: psapi.h builds on it

#include <psapi.h>

namespace kolvane::platform {

namespace {

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::vector<DWORD> ProcessIds() {
  std::vector<DWORD> ids(1024);
  for (;;) {
    DWORD bytes = 0;
    if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes)) return {};
    if (bytes < ids.size() * sizeof(DWORD)) {
      ids.resize(bytes / sizeof(DWORD));
      break;
    }
    ids.resize(ids.size() * 2);  // the list may have been cut off: ask again with more room
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The full image name of a process in its long form, or empty when the process
// cannot be queried.
std::wstring ImageOf(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return {};
  std::wstring name(32768, L'\0');
  DWORD size = static_cast<DWORD>(name.size());
  BOOL ok = QueryFullProcessImageNameW(process, 0, name.data(), &size);
  CloseHandle(process);
  if (!ok) return {};
  name.resize(size);
  std::wstring longName(32768, L'\0');
  DWORD n = GetLongPathNameW(name.c_str(), longName.data(), static_cast<DWORD>(longName.size()));
  if (n == 0 || n >= longName.size()) return name;
  longName.resize(n);
  return longName;
}

}  // namespace

std::string FindRunningExecutable(std::string_view baseName) {
  const std::u16string wanted = FromNarrow(baseName);
  for (DWORD pid : ProcessIds()) {
    if (pid == 0) continue;  // the idle process has no image
    std::u16string path = FromWide(ImageOf(pid));
    if (path.empty()) continue;
    size_t slash = path.find_last_of(u"\\/");
    std::u16string_view base = std::u16string_view(path).substr(slash == std::u16string::npos ? 0 : slash + 1);
    if (EqualsIgnoringAsciiCase(base, wanted)) return ToNarrow(path);
  }
  return {};
}

}  // namespace kolvane::platform
#endif

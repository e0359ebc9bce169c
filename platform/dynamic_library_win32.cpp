// Run-time loading with LoadLibraryExW / GetProcAddress / FreeLibrary. A bare file
// name is found by the system's normal library search; a full path loads that file
// and lets the DLLs next to it satisfy its own imports.
#ifdef _WIN32
#include <utility>

#include "platform/dynamic_library.h"
#include "platform/file_path.h"
#include "platform/text.h"
#include "platform/windows_text.h"

namespace kolvane::platform {

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool DynamicLibrary::Open(const std::string& name) {
  Close();
  const std::filesystem::path path = FsPath(name);
  DWORD flags = path.is_absolute() ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
  // No "cannot find" dialog from the system: a missing library is an ordinary failure.
  DWORD previousMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, flags);
  DWORD code = GetLastError();
  SetThreadErrorMode(previousMode, nullptr);
  if (module == nullptr) {
    error_ = "cannot load " + name + ": " + ToNarrow(SystemErrorText(code));
    return false;
  }
  handle_ = module;
  error_.clear();
  return true;
}

void DynamicLibrary::Close() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::string ModulePath() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&ModulePath), &self))
    return {};
  // Paths may be longer than MAX_PATH; grow the buffer until the name fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(self, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return ToUtf8(FromWide(buffer));
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace kolvane::platform
#endif

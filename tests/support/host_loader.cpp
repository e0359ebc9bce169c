#include "tests/support/host_loader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host_loader {

#ifdef _WIN32

void* Load(const char* path) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
  if (size <= 0) return nullptr;
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), size);
  return LoadLibraryW(wide.c_str());
}

void* Symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::string LastError() { return "system error " + std::to_string(GetLastError()); }

void* StringLibrary(void*) { return LoadLibraryW(L"oleaut32.dll"); }

#else

void* Load(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

void* Symbol(void* library, const char* name) { return dlsym(library, name); }

std::string LastError() {
  const char* reason = dlerror();
  return reason != nullptr ? reason : "";
}

void* StringLibrary(void* module) { return module; }

#endif

}  // namespace host_loader

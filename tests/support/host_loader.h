// Run-time loading as a host does it, for the host-style tests that link nothing of
// the library: dlopen/dlsym on POSIX, LoadLibraryW/GetProcAddress on Windows. The
// system's headers stay in host_loader.cpp, so the host's own COM declarations
// meet no macro of theirs.
#pragma once

#include <string>

namespace host_loader {

// Loads the library at path (UTF-8); nullptr when it cannot be loaded.
void* Load(const char* path);
// The address of an export, or nullptr.
void* Symbol(void* library, const char* name);
// Why the last Load failed, as the system tells it.
std::string LastError();
// The library that holds the BSTR functions: the module itself on POSIX (it carries
// them), the system's OLE automation library on Windows.
void* StringLibrary(void* module);

}  // namespace host_loader

// Run-time loading of a shared library and lookup of its functions by name
// (dlopen on POSIX, LoadLibraryW on Windows).
#pragma once

#include <string>

namespace kolvane::platform {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary() { Close(); }
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

  // Loads the library by file name or path (narrow text, as the library keeps its
  // paths: see file_path.h). Returns false and keeps the system's reason in error()
  // (narrow text) when it cannot be loaded.
  bool Open(const std::string& name);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // The address of an exported symbol, or nullptr.
  void* Symbol(const char* name) const;
  template <class Fn>
  Fn Function(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }

  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// The full path of the file that holds the library's own code.
std::string ModulePath();

}  // namespace kolvane::platform

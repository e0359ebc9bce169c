// What the tests need of the system beyond standard C++, the same on POSIX and on
// Windows: environment variables and fresh temporary directories. Test code only;
// the library keeps its own system calls in platform/.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kolvane::test_support {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// Sets (value not null) or removes (value null) an environment variable of the
// process; the library reads it through the C runtime like the test does.
inline void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value != nullptr ? value : "");  // an empty value removes it
#else
  if (value != nullptr)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}
inline void UnsetEnv(const char* name) { SetEnv(name, nullptr); }

// Sets an environment variable for the scope and restores the previous value.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    SetEnv(name, value);
  }
  ~ScopedEnv() { SetEnv(name_.c_str(), old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Makes a new, empty directory "<prefix><random>" below the system's temporary
// directory; throws when none can be made.
inline std::filesystem::path MakeTempDirectory(const std::string& prefix) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 (prefix + std::to_string(random()) + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) return path;
    if (error) throw std::filesystem::filesystem_error("cannot make a temporary directory", path, error);
  }
  throw std::runtime_error("cannot make a temporary directory");
}

// A fresh directory below the system's temporary directory, removed with everything
// in it at the end of its scope.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "kolvane-test-") : path_(MakeTempDirectory(prefix)) {}
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// For the life of a scope, narrow text is UTF-8 on POSIX (a code page that writes
// most characters with several bytes), where the system has that locale; Windows
// keeps its ANSI code page, which the narrow text follows there whatever the C
// locale says.
class ScopedUtf8Narrow {
 public:
  ScopedUtf8Narrow() : saved_(std::setlocale(LC_CTYPE, nullptr)) {
#ifndef _WIN32
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
#endif
  }
  ~ScopedUtf8Narrow() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  ScopedUtf8Narrow(const ScopedUtf8Narrow&) = delete;
  ScopedUtf8Narrow& operator=(const ScopedUtf8Narrow&) = delete;

 private:
  std::string saved_;
};

}  // namespace kolvane::test_support

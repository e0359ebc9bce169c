// A program started by a test and ended with the test: posix_spawn on POSIX,
// CreateProcessW on Windows. Test code only.
#pragma once

#include <string>
#include <vector>

namespace kolvane::test_support {

#ifdef _WIN32
// UTF-8 text as the wide text of the Windows API.
std::wstring WideFromUtf8(const std::string& text);
// One argument of a command line, quoted so that the C runtime reads it back whole.
std::wstring QuoteCommandLineArgument(const std::wstring& arg);
#endif

class ChildProcess {
 public:
  // Starts executable (UTF-8 path) with the arguments; argv[0] is the executable's
  // file name. started() tells whether it runs.
  ChildProcess(const std::string& executable, const std::vector<std::string>& args);
  // Kills the program and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return started_; }

 private:
  bool started_ = false;
  long long pid_ = 0;
  void* handle_ = nullptr;
};

}  // namespace kolvane::test_support

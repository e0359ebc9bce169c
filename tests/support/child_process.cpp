#include "tests/support/child_process.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace kolvane::test_support {

#ifdef _WIN32

std::wstring WideFromUtf8(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(size > 0 ? static_cast<size_t>(size) : 1, L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
  out.pop_back();
  return out;
}
std::wstring QuoteCommandLineArgument(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

ChildProcess::ChildProcess(const std::string& executable, const std::vector<std::string>& args) {
  const std::wstring program = WideFromUtf8(executable);
  std::wstring commandLine = QuoteCommandLineArgument(std::filesystem::path(program).filename().wstring());
  for (const std::string& arg : args) commandLine += L" " + QuoteCommandLineArgument(WideFromUtf8(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return;
  CloseHandle(process.hThread);
  handle_ = process.hProcess;
  pid_ = process.dwProcessId;
  started_ = true;
}

ChildProcess::~ChildProcess() {
  if (!started_) return;
  TerminateProcess(handle_, 1);
  WaitForSingleObject(handle_, INFINITE);
  CloseHandle(handle_);
}

#else

ChildProcess::ChildProcess(const std::string& executable, const std::vector<std::string>& args) {
  std::vector<std::string> words{std::filesystem::path(executable).filename().string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return;
  pid_ = pid;
  started_ = true;
}

ChildProcess::~ChildProcess() {
  if (!started_) return;
  kill(static_cast<pid_t>(pid_), SIGKILL);
  waitpid(static_cast<pid_t>(pid_), nullptr, 0);
}

#endif

}  // namespace kolvane::test_support

#include "cli_runner.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/portable.h"

namespace kolvane::tools::testing {

namespace {

#ifdef _WIN32

using test_support::QuoteCommandLineArgument;

std::wstring Wide(const std::string& text) { return test_support::WideFromUtf8(text); }

bool SameName(const std::wstring& entry, const wchar_t* name) {
  const size_t length = std::wcslen(name);
  return entry.size() > length && entry[length] == L'=' && _wcsnicmp(entry.c_str(), name, length) == 0;
}

// The environment block of the child: the test's own less KOLVANE_HOME and
// XDG_DATA_HOME, plus env.
std::wstring Environment(const std::vector<std::string>& env) {
  std::vector<std::wstring> entries;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p != L'\0'; p += std::wcslen(p) + 1) {
      std::wstring entry = p;
      if (!SameName(entry, L"KOLVANE_HOME") && !SameName(entry, L"XDG_DATA_HOME")) entries.push_back(entry);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const std::string& e : env) entries.push_back(Wide(e));
  std::wstring out;
  for (const std::wstring& entry : entries) out += entry + L'\0';
  return out + L'\0';
}

HANDLE InheritableFile(const std::wstring& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

#else

// text in single quotes for the shell, with every quote of its own escaped.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

#endif

}  // namespace

TempDir::TempDir() : path_(test_support::MakeTempDirectory("kolvane-cli-").string()) {}

TempDir::~TempDir() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

#ifdef _WIN32

namespace {

RunResult Run(const std::vector<std::string>& args, const std::string& cwd, const std::vector<std::string>& env,
              int timeoutSeconds, const std::string& input) {
  TempDir capture;
  RunResult result;
  std::wstring commandLine = QuoteCommandLineArgument(Wide(KOLVANE_CLI));
  for (const std::string& a : args) commandLine += L" " + QuoteCommandLineArgument(Wide(a));
  std::wstring environment = Environment(env);
  HANDLE in = InheritableFile(input.empty() ? std::wstring(L"NUL") : Wide(input), false);
  HANDLE out = InheritableFile(Wide(capture / "out"), true);
  HANDLE err = InheritableFile(Wide(capture / "err"), true);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const std::wstring program = Wide(KOLVANE_CLI), directory = Wide(cwd);
  if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                     environment.data(), directory.c_str(), &startup, &process)) {
    CloseHandle(process.hThread);
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeoutSeconds) * 1000) == WAIT_OBJECT_0) {
      DWORD code = 0;
      if (GetExitCodeProcess(process.hProcess, &code)) result.status = static_cast<int>(code);
    } else {
      result.status = kTimedOut;
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hProcess);
  }
  for (HANDLE h : {in, out, err})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  // The tool writes its standard streams as text, which Windows ends with CR LF.
  auto lines = [](std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    return text;
  };
  result.out = lines(ReadFile(capture / "out"));
  result.err = lines(ReadFile(capture / "err"));
  return result;
}

}  // namespace

#else

namespace {

RunResult Run(const std::vector<std::string>& args, const std::string& cwd, const std::vector<std::string>& env,
              int timeoutSeconds, const std::string& input) {
  TempDir capture;
  std::string command = "cd " + Quote(cwd) + " && env -u KOLVANE_HOME -u XDG_DATA_HOME";
  for (const std::string& e : env) command += " " + Quote(e);
  // timeout answers kTimedOut for a run it had to end.
  command += " timeout -k 5 " + std::to_string(timeoutSeconds) + " " + Quote(KOLVANE_CLI);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " <" + (input.empty() ? std::string("/dev/null") : Quote(input)) + " >" + Quote(capture / "out") + " 2>" +
             Quote(capture / "err");
  int raw = std::system(command.c_str());
  RunResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadFile(capture / "out");
  result.err = ReadFile(capture / "err");
  return result;
}

}  // namespace

#endif

RunResult RunKolvane(const std::vector<std::string>& args, const std::string& cwd, const std::vector<std::string>& env,
                     int timeoutSeconds) {
  return Run(args, cwd, env, timeoutSeconds, {});
}

RunResult RunKolvaneWithInput(const std::vector<std::string>& args, const std::string& cwd, const std::string& input) {
  return Run(args, cwd, {}, 120, input);
}

std::vector<RunResult> RunKolvaneTogether(const std::vector<std::vector<std::string>>& commands,
                                          const std::string& cwd) {
  std::vector<RunResult> results(commands.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < commands.size(); ++i)
    threads.emplace_back([&, i] { results[i] = RunKolvane(commands[i], cwd); });
  for (std::thread& t : threads) t.join();
  return results;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

std::string ExamplePlan(const std::string& name) {
  return Native(std::filesystem::absolute(std::string(KOLVANE_SOURCE_DIR) + "/examples/" + name).string());
}

std::string Native(const std::string& path) { return std::filesystem::path(path).make_preferred().string(); }

}  // namespace kolvane::tools::testing

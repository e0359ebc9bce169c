#include "cli_runner.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kolvane::tools::testing {

namespace {

// text in single quotes for the shell, with every quote of its own escaped.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kolvane-cli-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

RunResult RunKolvane(const std::vector<std::string>& args, const std::string& cwd, const std::vector<std::string>& env) {
  TempDir capture;
  std::string command = "cd " + Quote(cwd) + " && env -u KOLVANE_HOME -u XDG_DATA_HOME";
  for (const std::string& e : env) command += " " + Quote(e);
  command += " " + Quote(KOLVANE_CLI);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " </dev/null >" + Quote(capture / "out") + " 2>" + Quote(capture / "err");
  int raw = std::system(command.c_str());
  RunResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadFile(capture / "out");
  result.err = ReadFile(capture / "err");
  return result;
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

std::string ExamplePlan(const std::string& name) { return std::string(KOLVANE_SOURCE_DIR) + "/examples/" + name; }

}  // namespace kolvane::tools::testing

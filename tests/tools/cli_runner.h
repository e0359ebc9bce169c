// Runs the built kolvane binary the way a user does, in a temporary settings home,
// and gives back its exit status and what it printed.
#pragma once

#include <string>
#include <vector>

namespace kolvane::tools::testing {

// A temporary directory, removed with everything in it at the end of its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Exit status of a run that was ended because it ran longer than its time limit.
inline constexpr int kTimedOut = 124;

// Runs `kolvane args...` in directory cwd with the environment of the test less
// KOLVANE_HOME and XDG_DATA_HOME, plus env ("NAME=value" entries). A run that takes
// longer than timeoutSeconds is ended, with status kTimedOut.
RunResult RunKolvane(const std::vector<std::string>& args, const std::string& cwd,
                     const std::vector<std::string>& env = {}, int timeoutSeconds = 120);

// RunKolvane with standard input read from the file input (a capture piped in).
RunResult RunKolvaneWithInput(const std::vector<std::string>& args, const std::string& cwd, const std::string& input);

// Runs every command line at once, each `kolvane` in a process of its own started
// from a thread of its own; the results in the order of the commands.
std::vector<RunResult> RunKolvaneTogether(const std::vector<std::vector<std::string>>& commands,
                                          const std::string& cwd);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);

// The bundled example plan examples/<name>, as an absolute path in the system's form.
std::string ExamplePlan(const std::string& name);

// A path as the tool prints the paths it makes itself: with the system's separator.
std::string Native(const std::string& path);

}  // namespace kolvane::tools::testing

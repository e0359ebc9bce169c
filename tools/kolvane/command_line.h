// The command line of `kolvane`: the tool's own options (--home, --version, --help)
// and its commands, each added with the function that runs it. Run parses the
// arguments, runs the one command they name and turns what went wrong into the exit
// status and its message (report.h).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/kolvane/commands.h"

namespace kolvane::tools {

class CommandLine {
 public:
  CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // What every command takes; filled in by Run before the command runs.
  const CommonOptions& common() const { return common_; }

  // A command of the tool (or of group) that run carries out; its options are added
  // to the answer.
  CLI::App* Add(const std::string& name, const std::string& description, std::function<int()> run,
                CLI::App* group = nullptr);
  // A command that only holds commands (`machines list`, `machines show`, ...).
  CLI::App* AddGroup(const std::string& name, const std::string& description);

  // The exit status: that of the command run, kExitUsage for a wrong command line.
  int Run(int argc, char** argv);

 private:
  CLI::App* Command(CLI::App* parent, const std::string& name, const std::string& description);

  CLI::App app_;
  CommonOptions common_;
  std::vector<std::pair<CLI::App*, std::function<int()>>> commands_;
};

}  // namespace kolvane::tools

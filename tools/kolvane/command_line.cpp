#include "tools/kolvane/command_line.h"

#include <cstdio>
#include <exception>

#include "tools/kolvane/report.h"

namespace kolvane::tools {

CommandLine::CommandLine()
    : app_("kolvane: measurement programs, dry runs, controller defaults, machine settings, probing macros and "
           "printed results",
           "kolvane") {
  app_.require_subcommand(1);
  app_.fallthrough();
  app_.allow_windows_style_options(false);  // "/path" is a path on every system
  app_.set_version_flag("--version", "kolvane " KOLVANE_VERSION, "Print the version and exit");
  app_.add_option("--home", common_.home,
                  "Host installation directory that holds CncMachineData/ (else $KOLVANE_HOME, else the "
                  "host's directory, else the per-user data directory)")
      ->type_name("DIR");
}

CLI::App* CommandLine::Command(CLI::App* parent, const std::string& name, const std::string& description) {
  CLI::App* command = parent->add_subcommand(name, description);
  // --home belongs to the whole tool, so the help of a command does not list it.
  command->footer("Every command also takes --home DIR (see kolvane --help).");
  return command;
}

CLI::App* CommandLine::Add(const std::string& name, const std::string& description, std::function<int()> run,
                           CLI::App* group) {
  CLI::App* command = Command(group != nullptr ? group : &app_, name, description);
  commands_.emplace_back(command, std::move(run));
  return command;
}

CLI::App* CommandLine::AddGroup(const std::string& name, const std::string& description) {
  CLI::App* group = Command(&app_, name, description);
  group->require_subcommand(1);
  return group;
}

int CommandLine::Run(int argc, char** argv) {
  try {
    app_.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app_.exit(e);  // --help and --version end here too, with 0
    return status == 0 ? kExitOk : kExitUsage;
  }
  try {
    for (const auto& [command, run] : commands_)
      if (command->parsed()) return run();
  } catch (const Failure& f) {
    std::fprintf(stderr, "kolvane: %s\n", f.what());
    return f.status();
  } catch (const std::exception& e) {
    // Not a failure the tool foresaw; it still ends with a message, not an abort.
    std::fprintf(stderr, "kolvane: unexpected error: %s\n", e.what());
    return kExitOperationFailed;
  }
  return kExitUsage;
}

}  // namespace kolvane::tools

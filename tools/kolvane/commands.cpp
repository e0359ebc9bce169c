/*
 * Carries out two commands: one turns a plan file into a controller program with an optional
 * preview, the other prints a controller's defaults. Both take a controller from a Session and
 * build their text before WriteOutput sends it on. WriteOutput throws Failure when it cannot
 * write, so kExitOk is reached only after the writes succeed.
 */
#include "tools/kolvane/commands.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/file_io.h"
#include "platform/text.h"
#include "tools/kolvane/defaults_report.h"
#include "tools/kolvane/path_preview.h"
#include "tools/kolvane/plan.h"
#include "tools/kolvane/program_writer.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/session.h"

namespace kolvane::tools {

namespace {

void WriteOutput(const std::string& path, std::string_view contents, const char* what) {
  if (path.empty() || path == "-") {
    if (std::fwrite(contents.data(), 1, contents.size(), stdout) != contents.size() || std::fflush(stdout) != 0)
      throw Failure(kExitFile, std::string("cannot write the ") + what + " to standard output");
    return;
  }
  // A directory that is not there is a mistyped path, not one to make.
  const std::filesystem::path directory = std::filesystem::path(path).parent_path();
  // With an error code the check returns false instead of throwing, so a lookup error ends in the
  // same Failure.
  std::error_code error;
  // A bare file name has an empty parent path and skips this check.
  if (!directory.empty() && !std::filesystem::is_directory(directory, error))
    throw Failure(kExitFile, std::string("cannot write the ") + what + " to " + path + ": the directory " +
                                 directory.string() + " does not exist");
  if (!platform::WriteFileAtomically(path, contents, platform::MissingDirectories::kFail))
    throw Failure(kExitFile, std::string("cannot write the ") + what + " to " + path);
}

}  // namespace

int RunProgram(const CommonOptions& common, const ProgramOptions& options) {
  Plan plan = ReadPlanFile(options.plan);
  Session session(common);
  // The option wins over the plan's machine, and the default applies when neither is set.
  int id = options.machine ? *options.machine : plan.machine.value_or(kDefaultMachine);
  platform::ComPtr<IDefaults> controller = session.Controller(id);
  ProgramWriter writer(controller.get());
  std::string program = platform::ToUtf8(writer.Write(plan));
  // The program text is complete by now, so a failure in building it leaves both outputs
  // untouched.
  if (!options.preview.empty()) WriteOutput(options.preview, RenderPathPreview(plan), "preview");
  WriteOutput(options.out, program, "program");
  return kExitOk;
}

int RunDefaults(const CommonOptions& common, const DefaultsOptions& options) {
  Session session(common);
  platform::ComPtr<IDefaults> controller = session.Controller(options.machine.value_or(kDefaultMachine));
  std::vector<DefaultsRow> rows = CollectDefaults(controller.get());
  std::string text = options.json ? FormatDefaultsJson(rows) : FormatDefaultsTable(rows);
  WriteOutput("", text, "defaults");
  return kExitOk;
}

}  // namespace kolvane::tools

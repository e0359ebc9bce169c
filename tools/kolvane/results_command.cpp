// `kolvane results`: reads the output of a program with the record reader of the
// library and shows what it found. The dialect is the one named, else that of the
// machine's controller, else the FANUC form; the settings file is read only to find
// a machine's controller.
#include "tools/kolvane/results_command.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "factory/controller_factory.h"
#include "machines/machine_definition.h"
#include "platform/file_io.h"
#include "platform/file_path.h"
#include "results/record_reader.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/results_report.h"
#include "tools/kolvane/session.h"

namespace kolvane::tools {

namespace {

// The dialect of machine id's controller, as the factory selects its class.
std::string_view DialectOfMachine(const CommonOptions& common, int id) {
  Session session(common);
  platform::ComPtr<IDefaults> controller = session.Controller(id);
  platform::ComPtr<IController> control;
  Check(controller->QueryInterface(IID_IController, control.out_void()), "QueryInterface(IController)");
  LONG* address = nullptr;
  Check(control->GetMachineDef(&address), "GetMachineDef");
  if (address == nullptr) throw Failure(kExitOperationFailed, "GetMachineDef gave no machine definition");
  const machines::MachineDefinition& machine = *machines::RecordFrom(address);
  return factory::SelectController(machine.ControllerType, machine.InterfaceType, machine.MacroType).recordForm;
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string ResultsDialectNames() {
  std::string names;
  for (const results::Dialect& d : results::Dialects()) names += (names.empty() ? "" : ", ") + std::string(d.name);
  return names;
}

int RunResults(const CommonOptions& common, const ResultsOptions& options) {
  std::string label;
  const results::Dialect* dialect = nullptr;
  if (!options.dialect.empty()) {
    dialect = results::FindDialect(options.dialect);
    if (!dialect)
      throw Failure(kExitUsage, "--dialect " + options.dialect + " is not a dialect; the dialects are " +
                                    ResultsDialectNames());
    label = dialect->name;
  } else if (options.machine) {
    dialect = results::FindDialect(DialectOfMachine(common, *options.machine));
    label = std::string(dialect->name) + " (machine " + std::to_string(*options.machine) + ")";
  } else {
    dialect = results::FindDialect("fanuc");
    label = dialect->name;
  }
  if (!dialect->form)
    throw Failure(kExitUsage, label + ": " + std::string(dialect->controllers) +
                                  "; to read a capture in a printed form, name the form with --dialect");

  results::RecordReader reader(*dialect->form, options.machine);
  if (options.file == "-") {
    if (!platform::ReadStandardInput([&](std::string_view bytes) { reader.Feed(bytes); }))
      throw Failure(kExitFile, "cannot read standard input");
  } else {
    std::string contents;
    if (!platform::ReadWholeFile(options.file, contents)) {
      std::error_code error;
      const bool exists = std::filesystem::exists(platform::FsPath(options.file), error);
      throw Failure(kExitFile, "cannot read " + options.file + (exists ? "" : ": there is no such file"));
    }
    reader.Feed(contents);
  }
  const results::MeasuredResults found = reader.Finish();

  const std::string text = options.json  ? FormatResultsJson(found, dialect->name)
                           : options.csv ? FormatResultsCsv(found)
                                         : FormatResultsTable(found, label);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    throw Failure(kExitFile, "cannot write the results to standard output");
  if (!found.malformed.empty()) {
    const std::string problems = FormatMalformedRecords(found);
    std::fwrite(problems.data(), 1, problems.size(), stderr);
    throw Failure(kExitBadRecords, Plural(found.malformed.size(), "record", "records") +
                                       " cannot be read (listed above); everything else was read");
  }
  return kExitOk;
}

}  // namespace kolvane::tools

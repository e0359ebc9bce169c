// `kolvane results`: reads the output of a program with the record reader of the
// library and shows what it found. The dialect is the one named, else that of the
// machine's controller, else the FANUC form; the settings file is read only to find
// a machine's controller. The capture is read in pieces and every view written as
// the records arrive, so a capture of any size is read in bounded memory.
#include "tools/kolvane/results_command.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "factory/controller_factory.h"
#include "machines/machine_definition.h"
#include "platform/file_io.h"
#include "platform/file_path.h"
#include "results/record_reader.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/output_file.h"
#include "tools/kolvane/results_qif.h"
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

// Hands the file (standard input for "-") to consume piece by piece as it is read.
void ReadInPieces(const std::string& path, const std::function<void(std::string_view)>& consume) {
  if (path == "-") {
    if (!platform::ReadStandardInput(consume)) throw Failure(kExitFile, "cannot read standard input");
    return;
  }
#ifdef _WIN32
  std::FILE* file = _wfopen(platform::FsPath(path).c_str(), L"rb");
#else
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  std::error_code error;
  if (file == nullptr || std::filesystem::is_directory(platform::FsPath(path), error)) {
    if (file != nullptr) std::fclose(file);
    const bool exists = std::filesystem::exists(platform::FsPath(path), error);
    throw Failure(kExitFile, "cannot read " + path + (exists ? "" : ": there is no such file"));
  }
  std::string buffer(1 << 16, '\0');
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) consume({buffer.data(), n});
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw Failure(kExitFile, "cannot read " + path);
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

  // Everything is written as the records arrive; nothing holds the whole capture.
  OutputFile out("", "results");
  std::unique_ptr<ResultsOutput> view = options.json  ? MakeResultsJson(out, std::string(dialect->name))
                                        : options.csv ? MakeResultsCsv(out)
                                                      : MakeResultsTable(out, label);
  std::unique_ptr<ResultsOutput> problems = MakeProblemReport(stderr);
  std::unique_ptr<ResultsOutput> qif;
  results::SinkFanOut sinks;
  sinks.Add(*view);
  sinks.Add(*problems);
  if (!options.qif.empty()) {
    qif = MakeResultsQif(options.qif, options.file == "-" ? std::string() : options.file, std::string(dialect->name));
    sinks.Add(*qif);
  }
  results::RecordReader reader(*dialect->form, sinks, options.machine);
  ReadInPieces(options.file, [&](std::string_view bytes) { reader.Feed(bytes); });
  const results::ReadCounts counts = reader.Finish();

  view->Finish(counts);
  out.Commit();
  if (qif) qif->Finish(counts);
  problems->Finish(counts);
  if (counts.malformed != 0)
    throw Failure(kExitBadRecords, Plural(counts.malformed, "record", "records") + " cannot be read (" +
                                       (counts.malformed > 10 ? "the first 10 listed above" : "listed above") +
                                       "); everything else was read");
  if (options.machine && counts.records == 0 && counts.otherMachineRecords != 0)
    throw Failure(kExitUnknownMachine,
                  "no record carries MachineID " + std::to_string(*options.machine) + ": all " +
                      Plural(counts.otherMachineRecords, "record is", "records are") +
                      " of other machines (--machine keeps only the records of that machine; --dialect alone "
                      "reads them all)");
  return kExitOk;
}

}  // namespace kolvane::tools

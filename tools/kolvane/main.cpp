// kolvane: generates measurement programs for a machine and dry-runs them, shows its controller's
// defaults, manages the machine settings and writes the probing macros. This file
// only parses the command line; the commands live in commands.h.
#include <clocale>
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/kolvane/commands.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/results_command.h"

using namespace kolvane::tools;

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");  // narrow text for scripts follows the user's locale

  CLI::App app{"kolvane: measurement programs, controller defaults, machine settings and probing macros", "kolvane"};
  app.require_subcommand(1);
  app.fallthrough();
  app.allow_windows_style_options(false);  // "/path" is a path on every system
  CommonOptions common;
  app.add_option("--home", common.home,
                 "Host installation directory that holds CncMachineData/ (else $KOLVANE_HOME, else the "
                 "host's directory, else the per-user data directory)")
      ->type_name("DIR");

  ProgramOptions program;
  auto* programCmd = app.add_subcommand("program", "Write the part program of a measurement plan");
  programCmd->add_option("plan", program.plan, "Measurement plan (JSON, see examples/README.md)")
      ->required()
      ->type_name("PLAN.json");
  programCmd->add_option("--machine", program.machine, "Machine id (default: the plan's, else 1)")->type_name("ID");
  programCmd->add_option("--out", program.out, "Write the program to this file instead of standard output")
      ->type_name("FILE");
  programCmd->add_option("--preview", program.preview, "Also write an SVG picture of the probe path")
      ->type_name("FILE.svg");

  SimulateOptions simulate;
  auto* simulateCmd = app.add_subcommand("simulate", "Dry run: run the program of a plan against a simulated part");
  auto* simulatePlan = simulateCmd->add_option("plan", simulate.plan, "Measurement plan (JSON, see examples/README.md)")
                           ->type_name("PLAN.json");
  simulateCmd->add_option("--nc", simulate.nc, "Run this Macro B program text instead of a plan's program")
      ->type_name("PROGRAM")
      ->excludes(simulatePlan);
  simulateCmd->add_option("--html", simulate.html, "Also write the report as one self-contained HTML page")
      ->type_name("FILE.html");
  simulateCmd->add_option("--part", simulate.part, "The simulated part (JSON, see docs/dry-run.md)")
      ->required()
      ->type_name("PART.json");
  simulateCmd->add_option("--machine", simulate.machine, "Machine id (default: the plan's, else 1)")->type_name("ID");
  simulateCmd->add_option("--records", simulate.records, "Write what the program printed to this file")
      ->type_name("FILE");
  simulateCmd->add_option("--preview", simulate.preview, "Also write an SVG picture of the travel and the contacts")
      ->type_name("FILE.svg");
  simulateCmd->add_flag("--json", simulate.json, "Print the report as JSON");
  simulateCmd->add_option("--qif", simulate.qif, "Also write the results with their nominals as a QIF 3.0 document")
      ->type_name("OUT.qif");

  DefaultsOptions defaults;
  auto* defaultsCmd = app.add_subcommand("defaults", "Show every default answer of the machine's controller");
  defaultsCmd->add_option("--machine", defaults.machine, "Machine id (default 1)")->type_name("ID");
  defaultsCmd->add_flag("--json", defaults.json, "Print JSON instead of a table");

  auto* machinesCmd = app.add_subcommand("machines", "List, show, add, change or remove machine definitions");
  machinesCmd->require_subcommand(1);
  auto* listCmd = machinesCmd->add_subcommand("list", "List the machines of the settings file");
  int showId = 0;
  bool showJson = false;
  auto* showCmd = machinesCmd->add_subcommand("show", "Show every field of one machine");
  showCmd->add_option("id", showId, "Machine id")->required();
  showCmd->add_flag("--json", showJson, "Print JSON instead of a table");
  MachineAddOptions add;
  auto* addCmd = machinesCmd->add_subcommand("add", "Add a machine");
  addCmd->add_option("id", add.id, "Id of the new machine")->required();
  addCmd->add_option("--name", add.name, "Machine name");
  addCmd->add_option("--from", add.from, "Copy every other field from this machine")->type_name("ID");
  // One value per --set, so that the id may also follow the settings.
  addCmd->add_option("--set", add.settings, "FIELD=VALUE, may be repeated")
      ->allow_extra_args(false)
      ->type_name("FIELD=VALUE");
  addCmd->add_option("--controller", add.controllerType,
                     "Controller type (ControllerType); templates and texts come from its controller's proposals")
      ->type_name("CT");
  addCmd->add_option("--interface", add.interfaceType, "Channel type (InterfaceType) with --controller")->type_name("IT");
  int defaultsId = 0;
  bool defaultsDryRun = false;
  auto* machineDefaultsCmd =
      machinesCmd->add_subcommand("defaults", "Apply the proposals of a machine's controller again, showing what changes");
  machineDefaultsCmd->add_option("id", defaultsId, "Machine id")->required();
  machineDefaultsCmd->add_flag("--dry-run", defaultsDryRun, "Only show what would change");
  int setId = 0;
  std::string setField, setValue;
  auto* setCmd = machinesCmd->add_subcommand("set", "Change one field of a machine");
  setCmd->add_option("id", setId, "Machine id")->required();
  // Field and value are checked below, so that the message says which one is missing.
  auto* setFieldOption =
      setCmd->add_option("field", setField, "Field name, as in the settings keys (Units, MoveString, ...)");
  auto* setValueOption = setCmd->add_option("value", setValue, "New value; texts take \\r \\n \\t \\\\ escapes");
  int removeId = 0;
  auto* removeCmd = machinesCmd->add_subcommand("remove", "Remove a machine");
  removeCmd->add_option("id", removeId, "Machine id")->required();

  MacrosOptions macros;
  auto* macrosCmd = app.add_subcommand("macros", "Write the probing macros with the machine's strings");
  macrosCmd->add_option("--machine", macros.machine, "Machine id (default 1)")->type_name("ID");
  macrosCmd->add_option("--scripts", macros.scripts, "Directory that holds the family script directories")
      ->required()
      ->type_name("DIR");
  macrosCmd->add_option("--out", macros.out, "Copy the files the scripts wrote into this directory")
      ->type_name("DIR");

  ResultsOptions results;
  auto* resultsCmd = app.add_subcommand("results", "Read back the records a program printed: points, evaluations, ...");
  resultsCmd->add_option("file", results.file, "Port capture, port file or result file; - reads standard input")
      ->required()
      ->type_name("FILE");
  resultsCmd->add_option("--machine", results.machine,
                         "Only this machine's records; without --dialect its controller gives the dialect")
      ->type_name("ID");
  resultsCmd->add_option("--dialect", results.dialect, "Printed form: " + ResultsDialectNames() + " (default fanuc)")
      ->type_name("NAME");
  auto* resultsJson = resultsCmd->add_flag("--json", results.json, "Print JSON instead of tables");
  resultsCmd->add_flag("--csv", results.csv, "Print CSV, one row per record")->excludes(resultsJson);
  resultsCmd->add_option("--qif", results.qif, "Also write the results as a QIF 3.0 document")
      ->type_name("OUT.qif");
  resultsCmd->footer("Every command also takes --home DIR (see kolvane --help).");

  // --home belongs to the whole tool, so the help of a command does not list it.
  for (CLI::App* command : {programCmd, simulateCmd, defaultsCmd, machinesCmd, listCmd, showCmd, addCmd, machineDefaultsCmd, setCmd, removeCmd,
                          macrosCmd})
    command->footer("Every command also takes --home DIR (see kolvane --help).");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int status = app.exit(e);
    return status == 0 ? kExitOk : kExitUsage;
  }

  try {
    if (*programCmd) return RunProgram(common, program);
    if (*simulateCmd) return RunSimulate(common, simulate);
    if (*defaultsCmd) return RunDefaults(common, defaults);
    if (*macrosCmd) return RunMacros(common, macros);
    if (*resultsCmd) return RunResults(common, results);
    if (*listCmd) return RunMachinesList(common);
    if (*showCmd) return RunMachinesShow(common, showId, showJson);
    if (*addCmd) return RunMachinesAdd(common, add);
    if (*machineDefaultsCmd) return RunMachinesDefaults(common, defaultsId, defaultsDryRun);
    if (*setCmd) {
      if (setFieldOption->count() == 0)
        throw Failure(kExitUsage, "machines set " + std::to_string(setId) +
                                      ": the field and its value are missing (kolvane machines set ID FIELD VALUE)");
      if (setValueOption->count() == 0)
        throw Failure(kExitUsage, "machines set " + std::to_string(setId) + " " + setField +
                                      ": the value is missing (kolvane machines set ID FIELD VALUE; '' is an empty text)");
      return RunMachinesSet(common, setId, setField, setValue);
    }
    if (*removeCmd) return RunMachinesRemove(common, removeId);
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

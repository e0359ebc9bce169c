// `kolvane simulate PLAN.json --part PART.json`: the dry run. The program of the
// plan is generated as `kolvane program` generates it, run on the simulated control
// against the part, and what it printed is read back with the result reader, as
// the host reads it, and compared with the part as drawn.
#include <algorithm>
#include <cstdio>

#include "platform/text.h"
#include "results/record_form.h"
#include "results/record_reader.h"
#include "simulation/interpreter.h"
#include "simulation/program_library.h"
#include "simulation/reference_cycles.h"
#include "tools/kolvane/commands.h"
#include "tools/kolvane/dry_run_preview.h"
#include "tools/kolvane/dry_run_qif.h"
#include "tools/kolvane/dry_run_report.h"
#include "tools/kolvane/machine_list.h"
#include "tools/kolvane/output_file.h"
#include "tools/kolvane/part_file.h"
#include "tools/kolvane/plan.h"
#include "tools/kolvane/program_writer.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/session.h"

namespace kolvane::tools {

int RunSimulate(const CommonOptions& common, const SimulateOptions& options) {
  Plan plan = ReadPlanFile(options.plan);
  PartSetup part = ReadPartFile(options.part);
  Session session(common);
  const int id = options.machine ? *options.machine : plan.machine.value_or(kDefaultMachine);
  platform::ComPtr<IDefaults> controller = session.Controller(id);
  ProgramWriter writer(controller.get());
  const std::string program = platform::ToUtf8(writer.Write(plan));
  machines::MachineDefinition record;
  {
    MachineList list(session.home().directory);
    record = list.Load(*list.SlotOf(id)).record;
  }

  // The simulated control: the machine's units unless the part file says what the
  // control is set to, its axes, its probe and its result variables.
  const bool metric = part.metric.value_or(record.Units != 0);
  simulation::ControlSetup control;
  control.machine.axesMap = record.AxesMapString.empty() ? "XYZABC" : platform::ToUtf8(record.AxesMapString);
  control.machine.metric = metric;
  control.machine.stylusRadius = part.stylusRadius;
  control.machine.start = part.start.value_or(part.DefaultStart());
  // The control keeps the calibrated stylus radius where the machine says.
  if (record.ProbeSizeAddress > 0) control.variables.push_back({record.ProbeSizeAddress, part.stylusRadius});
  control.variables.insert(control.variables.end(), part.variables.begin(), part.variables.end());
  // The host answers the prompts the program waits for.
  for (const Step& step : plan.steps)
    if (const auto* wait = std::get_if<WaitVariableZeroStep>(&step)) control.hostClears.push_back(wait->variable);

  simulation::CycleSetup cycleSetup;
  cycleSetup.resultX = record.RptMeasX;
  cycleSetup.resultY = record.RptMeasY;
  cycleSetup.resultZ = record.RptMeasZ;
  cycleSetup.probeRadius = record.ProbeSizeAddress;
  if (record.UnitsMacro > 0) cycleSetup.unitsMacro = record.UnitsMacro;
  cycleSetup.unitsVariable = record.UnitsAddress;
  cycleSetup.metric = metric;
  cycleSetup.probeTool = record.ToolLocation;
  simulation::ReferenceCycles cycles(cycleSetup);

  const simulation::ProgramLibrary library(program);
  simulation::Interpreter interpreter(library, part.part, control, &cycles);
  const simulation::RunResult run = interpreter.Run();

  if (!options.records.empty()) WriteOutput(options.records, run.output, "printed records");
  DryRunInfo info;
  info.program = platform::ToUtf8(plan.number + u" " + plan.name);
  info.machine = id;
  info.machineName = platform::ToUtf8(record.MachineName);
  info.part = part.name.empty() ? options.part : "\"" + part.name + "\"";
  info.metric = metric;
  // Read back as the host reads it: the machine's own records in the DPRNT form.
  const results::MeasuredResults read = results::ReadRecords(run.output, results::FanucForm(), record.MachineID);
  const std::vector<FeatureResult> features = GroupByFeature(run, read);
  if (!options.preview.empty()) WriteOutput(options.preview, RenderDryRunPreview(run, info.program), "preview");
  if (!options.qif.empty()) WriteDryRunQif(options.qif, DryRunQifOf(info, part.part, features));
  WriteOutput("", options.json ? FormatDryRunJson(info, run, part.part, read, features)
                               : FormatDryRunText(info, run, part.part, read, features),
              "report");
  if (run.stop) {
    std::fprintf(stderr, "kolvane: the dry run stopped at %s\n", run.stop->Describe().c_str());
    return kExitDryRunStopped;
  }
  for (const std::string& problem : library.problems()) std::fprintf(stderr, "kolvane: note: %s\n", problem.c_str());
  return kExitOk;
}

}  // namespace kolvane::tools

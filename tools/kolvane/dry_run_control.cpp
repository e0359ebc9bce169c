#include "tools/kolvane/dry_run_control.h"

#include "factory/controller_factory.h"
#include "generation/controller.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "tools/kolvane/report.h"

namespace kolvane::tools {

namespace {

using factory::ControllerClass;

// The controller classes the simulated control covers: those whose programs are
// FANUC Custom Macro B, printing their records with DPRNT on the output port, and
// calling the reference cycles' numbers. One row per class; a dialect that gets a
// simulated control of its own adds its row here.
struct CoveredClass {
  ControllerClass cls;
  const char* name;
};
constexpr CoveredClass kCovered[] = {
    {ControllerClass::kGeneric, "the FANUC-style base dialect"},
};

// The support macros the controller writes for the machine: what DefaultEndProgram
// appends for the macro family that carries them, less the end-of-program texts.
std::string SupportMacros(const machines::MachineDefinition& record, ControllerClass cls) {
  machines::MachineDefinition copy = record;
  copy.InterfaceType = 8;  // the test channel: the controller opens nothing
  copy.ConnectionText.clear();
  std::unique_ptr<generation::CController> controller = factory::ConstructController(cls, &copy);
  if (controller == nullptr) return {};
  LONG* address = reinterpret_cast<LONG*>(&copy);
  if (FAILED(controller->SetMachineDef(address))) return {};
  copy.MacroType = 2;
  platform::Bstr without, with;
  controller->IncludeUtilMacros(0);
  if (FAILED(controller->DefaultEndProgram(without.out()))) return {};
  controller->IncludeUtilMacros(1);
  if (FAILED(controller->DefaultEndProgram(with.out()))) return {};
  std::u16string_view all = with.view();
  if (!all.starts_with(without.view())) return {};
  return platform::ToUtf8(std::u16string(all.substr(without.view().size())));
}

ControllerClass ClassOf(const machines::MachineDefinition& record) {
  return factory::SelectControllerClass(record.ControllerType, record.InterfaceType, record.MacroType);
}

}  // namespace

DryRunDialect DryRunDialectOf(const machines::MachineDefinition& record) {
  const ControllerClass cls = ClassOf(record);
  for (const CoveredClass& c : kCovered)
    if (c.cls == cls) return {c.name, true};
  return {"the dialect of " + platform::ToUtf8(std::u16string(factory::ControllerClassName(cls))) +
              " (controller type " + std::to_string(record.ControllerType) + ")",
          false};
}

void RequireDryRunCovers(const machines::MachineDefinition& record) {
  const DryRunDialect dialect = DryRunDialectOf(record);
  if (dialect.covered) return;
  std::string covered;
  for (const CoveredClass& c : kCovered) covered += std::string(covered.empty() ? "" : ", ") + c.name;
  throw Failure(kExitNotSimulated, "machine " + std::to_string(record.MachineID) + " (" +
                                       platform::ToUtf8(record.MachineName) + ") writes programs in " + dialect.name +
                                       ", which the dry run does not simulate; it covers " + covered);
}

DryRunControl MakeDryRunControl(const machines::MachineDefinition& record, const PartSetup& part) {
  DryRunControl out;
  out.metric = part.metric.value_or(record.Units != 0);
  simulation::ControlSetup& control = out.control;
  control.machine.axesMap = record.AxesMapString.empty() ? "XYZABC" : platform::ToUtf8(record.AxesMapString);
  control.machine.metric = out.metric;
  control.machine.stylusRadius = part.stylusRadius;
  control.machine.start = part.start.value_or(part.DefaultStart());
  // The calibrated stylus where the machine's macros read it: both tip radii at the
  // probe size address (the support macros take their mean), and the radius that
  // the cycles' Z results are compensated by (#116, which the support macros take
  // off again). The offsets beside the radii stay vacant (0).
  if (record.ProbeSizeAddress > 0) {
    control.variables.push_back({record.ProbeSizeAddress, part.stylusRadius});
    control.variables.push_back({record.ProbeSizeAddress + 1, part.stylusRadius});
  }
  control.variables.push_back({simulation::kCycleZRadius, part.stylusRadius});
  control.variables.insert(control.variables.end(), part.variables.begin(), part.variables.end());

  simulation::CycleSetup& cycles = out.cycles;
  cycles.resultX = record.RptMeasX;
  cycles.resultY = record.RptMeasY;
  cycles.resultZ = record.RptMeasZ;
  cycles.probeRadius = record.ProbeSizeAddress;
  if (record.UnitsMacro > 0) cycles.unitsMacro = record.UnitsMacro;
  cycles.unitsVariable = record.UnitsAddress;
  cycles.metric = out.metric;
  cycles.probeTool = record.ToolLocation;
  out.resident = SupportMacros(record, ClassOf(record));
  return out;
}

}  // namespace kolvane::tools

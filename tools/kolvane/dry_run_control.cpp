#include "tools/kolvane/dry_run_control.h"

#include "factory/controller_factory.h"
#include "generation/controller.h"
#include "simulation/haas_control.h"
#include "simulation/mazak_control.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "tools/kolvane/report.h"

namespace kolvane::tools {

namespace {

using factory::ControllerRow;

// The controller classes the simulated control covers: those whose programs are
// FANUC Custom Macro B, printing their records with DPRNT on the output port, and
// calling the reference cycles' numbers. One row per class, with the simulated
// control that runs its programs; a dialect that gets a simulated control of its
// own adds its row here.
using Cycles = simulation::ReferenceCycles;
using MakeControl = SimulatedControl (*)(const DryRunControl&, const simulation::ProgramLibrary&,
                                         const simulation::PartModel&);

SimulatedControl MakeBase(const DryRunControl& dry, const simulation::ProgramLibrary& library,
                          const simulation::PartModel& part) {
  SimulatedControl out;
  out.cycles = std::make_unique<Cycles>(dry.cycles);
  out.control = std::make_unique<simulation::Interpreter>(library, part, dry.control, out.cycles.get());
  return out;
}

SimulatedControl MakeHaas(const DryRunControl& dry, const simulation::ProgramLibrary& library,
                          const simulation::PartModel& part) {
  SimulatedControl out;
  out.cycles = std::make_unique<Cycles>(simulation::HaasCycles(dry.cycles));
  out.control = std::make_unique<simulation::HaasControl>(library, part, dry.control, out.cycles.get());
  return out;
}

SimulatedControl MakeMazak(const DryRunControl& dry, const simulation::ProgramLibrary& library,
                           const simulation::PartModel& part) {
  SimulatedControl out;
  // The Mazak's probing macros hold the stylus calibration themselves (its machines
  // have no probe size address).
  simulation::CycleSetup cycles = dry.cycles;
  cycles.heldRadius = dry.control.machine.stylusRadius;
  out.cycles = std::make_unique<simulation::MazakCycles>(cycles, dry.macroBase);
  out.control = std::make_unique<simulation::MazakControl>(library, part, dry.control, out.cycles.get(), dry.handshake);
  return out;
}

struct CoveredClass {
  std::u16string_view cls;
  const char* name;
  MakeControl make;
};
constexpr CoveredClass kCovered[] = {
    {u"CController", "the FANUC-style base dialect", MakeBase},
    {u"CHaas", "Haas", MakeHaas},
    {u"CMazak", "Mazak", MakeMazak},
    {u"CMazakIntegrex", "Mazak Integrex", MakeMazak},
};

// The support macros the controller writes for the machine: what DefaultEndProgram
// appends for the macro family that carries them, less the end-of-program texts.
std::string SupportMacros(const machines::MachineDefinition& record, const ControllerRow& cls) {
  machines::MachineDefinition copy = record;
  copy.InterfaceType = 8;  // the test channel: the controller opens nothing
  copy.ConnectionText.clear();
  std::unique_ptr<generation::CController> controller = cls.construct(&copy);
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

const ControllerRow& ClassOf(const machines::MachineDefinition& record) {
  return factory::SelectController(record.ControllerType, record.InterfaceType, record.MacroType);
}

}  // namespace

DryRunDialect DryRunDialectOf(const machines::MachineDefinition& record) {
  const ControllerRow& cls = ClassOf(record);
  for (const CoveredClass& c : kCovered)
    if (c.cls == cls.className) return {c.name, true};
  return {"the dialect of " + platform::ToUtf8(cls.className) +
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
  out.cls = &ClassOf(record);
  out.macroBase = machines::MacroBaseOf(record);
  out.handshake = {record.HandShake1, record.HandShake2};
  out.resident = SupportMacros(record, *out.cls);
  return out;
}

SimulatedControl MakeSimulatedControl(const DryRunControl& dry, const simulation::ProgramLibrary& library,
                                      const simulation::PartModel& part) {
  for (const CoveredClass& c : kCovered)
    if (dry.cls != nullptr && c.cls == dry.cls->className) return c.make(dry, library, part);
  return MakeBase(dry, library, part);
}

}  // namespace kolvane::tools

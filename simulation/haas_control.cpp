#include "simulation/haas_control.h"

#include <cmath>

namespace kolvane::simulation {

namespace {

// The control holds the calibrated stylus radius where the Haas macros take the
// cycles' Z compensation off again; the setup's own variables come after it.
ControlSetup WithZRadius(ControlSetup setup) {
  setup.variables.insert(setup.variables.begin(), {kHaasZRadius, setup.machine.stylusRadius});
  return setup;
}

}  // namespace

CycleSetup HaasCycles(CycleSetup cycles) {
  cycles.angleResultX = cycles.resultX;
  cycles.angleResultY = cycles.resultY;
  cycles.resultZAlso = kHaasCycleZ;
  return cycles;
}

HaasControl::HaasControl(const ProgramLibrary& programs, const PartModel& part, const ControlSetup& setup,
                         CycleLibrary* cycles, std::optional<Vec3> reference)
    : Interpreter(programs, part, WithZRadius(setup), cycles), reference_(reference.value_or(setup.machine.start)) {}

bool HaasControl::RunDialectG(double code, const Block& block, const Words& words) {
  if (std::fabs(code - 28) > 1e-6) return false;
  ReturnToReference(block, words);
  return true;
}

void HaasControl::ReturnToReference(const Block& block, const Words& words) {
  MachineState& m = machine();
  for (char letter : std::string_view("IJKRPLQ"))
    if (words[static_cast<size_t>(letter - 'A')]) Fail(std::string("G28 takes the axes to return, not ") + letter);
  const double reference[3] = {reference_.x, reference_.y, reference_.z};
  AxisValues intermediate = m.machine(), home = m.machine();
  const AxisValues work = m.Work();
  bool any = false;
  for (size_t i = 0; i < kAxisCount; ++i) {
    const std::optional<double>& v = words[static_cast<size_t>(kAxisLetters[i] - 'A')];
    if (!v) continue;
    if (m.AxisNumber(kAxisLetters[i]) == 0)
      Fail(std::string("the machine has no ") + kAxisLetters[i] + " axis (its axes map does not name it)");
    intermediate[i] = (m.distance == 91 ? work[i] + *v : *v) + m.Offset(i);
    home[i] = i < 3 ? reference[i] : 0.0;  // the rotary axes' reference is their zero
    any = true;
  }
  if (!any) return;
  RapidTo(intermediate, block, "G28, to its intermediate point");
  RapidTo(home, block, "G28, to the reference point");
}

}  // namespace kolvane::simulation

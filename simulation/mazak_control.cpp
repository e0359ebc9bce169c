#include "simulation/mazak_control.h"

#include <cmath>
#include <string>

#include "simulation/simulation_stop.h"

namespace kolvane::simulation {

namespace {

enum MazakMacro { kProbeOn = 0, kProbeOff = 1, kPosition = 2, kTable = 3, kWrist = 6, kPoint = 7, kSetUp = 9,
                  kUpdate = 11, kTable2 = 20 };
constexpr int kMacros[] = {kProbeOn, kProbeOff, kPosition, kTable, kWrist, kPoint, kSetUp, kUpdate, kTable2};

constexpr int kFirstOutput = 1133, kFirstInput = 1033, kInterfaceCount = 3;
constexpr int kClock = 3012;  // the time of day, hhmmss

// A rapid turn of the rotary axis that the call's A, B or C names to its angle
// (work coordinates); it does not protect the stylus.
void Turn(int program, const Arguments& a, CycleContext& c) {
  int given = -1;
  for (int letter = 0; letter < 3; ++letter)
    if (!a[static_cast<size_t>(letter + 1)].vacant) {
      if (given >= 0) StopRun(StopKind::kError, "G65 P" + std::to_string(program) + " turns one axis: give A, B or C once");
      given = letter;
    }
  if (given < 0) StopRun(StopKind::kError, "G65 P" + std::to_string(program) + " needs the angle in A, B or C");
  MachineState& m = c.machine();
  const char letter = static_cast<char>('A' + given);
  if (m.AxisNumber(letter) == 0)
    StopRun(StopKind::kError, std::string("the machine has no ") + letter + " axis (its axes map does not name it)");
  const size_t axis = static_cast<size_t>(MachineState::AxisIndex(letter));
  AxisValues target = m.machine();
  target[axis] = a[static_cast<size_t>(given + 1)].number + m.Offset(axis);
  const MachineState::Result r = m.MoveLinear(target, TravelKind::kRapid, 0.0, c.callLine());
  if (r.contact)
    StopRun(StopKind::kCollision, "the stylus meets " + m.FeatureName(r.contact->feature) + " while G65 P" +
                                      std::to_string(program) + " turns the " + letter + " axis");
}

}  // namespace

bool MazakCycles::Has(int program) const {
  for (int offset : kMacros)
    if (program == base_ + offset) return true;
  return reference_.Has(program);
}

void MazakCycles::Run(int program, const Arguments& arguments, CycleContext& context) {
  switch (program - base_) {
    case kProbeOn: return reference_.Run(kCycleProbeOn, arguments, context);
    case kProbeOff: return reference_.Run(kCycleProbeOff, arguments, context);
    case kPosition: return reference_.Run(kCycleProtectedMove, arguments, context);
    case kPoint: return reference_.Run(kCycleVectorMeasure, arguments, context);
    case kTable:
    case kTable2:
    case kWrist: return Turn(program, arguments, context);
    case kSetUp:
    case kUpdate: return;
    default: return reference_.Run(program, arguments, context);
  }
}

MazakControl::MazakControl(const ProgramLibrary& programs, const PartModel& part, const ControlSetup& setup,
                           CycleLibrary* cycles, Handshake handshake)
    : Interpreter(programs, part, setup, cycles), handshake_(handshake) {
  // The interface signals are 0 at power-on, never vacant.
  for (Value& v : outputs_) v = Value::Of(0.0);
  for (Value& v : inputs_) v = Value::Of(0.0);
}

bool MazakControl::RunDialectG(double code, const Block& /*block*/, const Words& words) {
  // G10.9 X0: radius values for X, the way the simulated control always reads them.
  if (std::fabs(code - 10.9) > 1e-6) return false;
  const std::optional<double>& x = words['X' - 'A'];
  if (!x || *x != 0.0) Fail("G10.9 X1 (diameter values for X) is not simulated; the simulated control reads X as a radius (G10.9 X0)");
  return true;
}

std::optional<Value> MazakControl::ReadDialect(int number) {
  if (number >= kFirstOutput && number < kFirstOutput + kInterfaceCount) return outputs_[number - kFirstOutput];
  if (number >= kFirstInput && number < kFirstInput + kInterfaceCount) return inputs_[number - kFirstInput];
  if (number == kClock) {
    const long s = static_cast<long>(machine().seconds());
    return Value::Of(static_cast<double>((s / 3600 % 24) * 10000 + (s / 60 % 60) * 100 + s % 60));
  }
  return std::nullopt;
}

bool MazakControl::WriteDialect(int number, const Value& value) {
  if (number < kFirstOutput || number >= kFirstOutput + kInterfaceCount) return false;
  outputs_[number - kFirstOutput] = value;
  return true;
}

std::optional<int> MazakControl::MacroAlarm(double n) const {
  if (n < 1 || n > 9999) return std::nullopt;
  return static_cast<int>(n);
}

void MazakControl::OnDwell() {
  const int out = handshake_.program - kFirstOutput, in = handshake_.agent - kFirstInput;
  if (out >= 0 && out < kInterfaceCount && in >= 0 && in < kInterfaceCount) inputs_[in] = outputs_[out];
}

}  // namespace kolvane::simulation

// The simulated Haas control: the Macro B control with the reference return that
// Haas programs make before a tool change (G28), and the probing cycles' results
// where the Haas support macros read them: the angle form's X and Y pushed out by
// the stylus radius in the result variables themselves, the measured Z also in
// #176, and the radius the Z result is compensated by in #166. Everything else,
// the variables, the macro calls, DPRNT and the dwell, is the Macro B control's.
#pragma once

#include <optional>

#include "simulation/interpreter.h"
#include "simulation/reference_cycles.h"

namespace kolvane::simulation {

constexpr int kHaasCycleZ = 176, kHaasZRadius = 166;

// The reference cycles as the Haas support macros read their results.
CycleSetup HaasCycles(CycleSetup cycles);

class HaasControl final : public Interpreter {
 public:
  // reference: where the ball centre stands at the machine's reference point
  // (machine coordinates); the simulated machine starts there unless told otherwise.
  HaasControl(const ProgramLibrary& programs, const PartModel& part, const ControlSetup& setup, CycleLibrary* cycles,
              std::optional<Vec3> reference = std::nullopt);

 protected:
  bool RunDialectG(double code, const Block& block, const Words& words) override;

 private:
  // G28: the axes of the block go in rapid to the intermediate point their words
  // give (absolute or incremental, as G90/G91 stand), then to the reference point;
  // the other axes stay. Neither move protects the stylus.
  void ReturnToReference(const Block& block, const Words& words);

  Vec3 reference_;
};

}  // namespace kolvane::simulation

// The simulated Mazak control (Mazak and Mazak Integrex in EIA/ISO with custom
// macros): the Macro B control with the Mazak's probing macros numbered from the
// machine's MacroBase, its interface variables and clock, and the collector agent
// on the host side that answers the program's handshake.
//
//   MB       probe on (the reference O9832)      MB + 1   probe off (O9833)
//   MB + 2   protected positioning (O9810)       MB + 7   point measurement (O9821)
//   MB + 3   table 1 to the angle of its A, B or C argument, MB + 20 table 2,
//            MB + 6 the wrist (Integrex); rapid turns that do not protect the stylus
//   MB + 9   probe set-up after the tool change, MB + 11 the offset update: nothing
//            that the simulation models
//
// The reference cycles' own numbers stay callable (the Mazak's templates for the
// 2D measurement and its support macros call them).
#pragma once

#include "simulation/interpreter.h"
#include "simulation/reference_cycles.h"

namespace kolvane::simulation {

class MazakCycles final : public CycleLibrary {
 public:
  MazakCycles(const CycleSetup& setup, int macroBase) : reference_(setup), base_(macroBase) {}

  bool Has(int program) const override;
  void Run(int program, const Arguments& arguments, CycleContext& context) override;

 private:
  ReferenceCycles reference_;
  int base_;
};

// The handshake variables: the program writes the first (#1133 to #1135), the
// collector agent the second (#1033 to #1035), which the program reads.
struct Handshake {
  int program = 1134, agent = 1034;
};

class MazakControl final : public Interpreter {
 public:
  MazakControl(const ProgramLibrary& programs, const PartModel& part, const ControlSetup& setup, CycleLibrary* cycles,
               Handshake handshake = {});

 protected:
  bool RunDialectG(double code, const Block& block, const Words& words) override;
  std::optional<Value> ReadDialect(int number) override;
  bool WriteDialect(int number, const Value& value) override;
  // #3000 = n raises alarm n itself, n from 1 to 9999.
  std::optional<int> MacroAlarm(double n) const override;
  // The collector agent answers while the program waits: it copies the token the
  // program wrote into its own variable.
  void OnDwell() override;

 private:
  Handshake handshake_;
  Value outputs_[3];  // #1133 to #1135
  Value inputs_[3];   // #1033 to #1035
};

}  // namespace kolvane::simulation

// Macro programs that the simulated control has without their text: a G65 call of
// a number that the program text does not hold runs the library's cycle of that
// number, if it has one. The reference probing cycles are such a library.
#pragma once

#include <array>
#include <cstddef>

#include "simulation/machine_state.h"
#include "simulation/value.h"

namespace kolvane::simulation {

// The arguments of a G65 call by their local variable number: A is #1, B #2, C #3,
// I #4, J #5, K #6, D #7, E #8, F #9, H #11, M #13, Q #17, R #18, S #19, T #20,
// U #21, V #22, W #23, X #24, Y #25, Z #26; a letter not given is vacant.
using Arguments = std::array<Value, 34>;

// What a cycle may do with the control it runs on.
class CycleContext {
 public:
  virtual MachineState& machine() = 0;
  virtual Value Read(int variable) = 0;
  virtual void Write(int variable, Value value) = 0;
  // The lines the output port has sent so far.
  virtual size_t printedLines() const = 0;
  // The line of the call that runs the cycle.
  virtual size_t callLine() const = 0;
  // The line of the main program's block that runs now: the call, or the call of
  // the macro that made it.
  virtual size_t mainLine() const = 0;

 protected:
  ~CycleContext() = default;
};

class CycleLibrary {
 public:
  virtual ~CycleLibrary() = default;
  virtual bool Has(int program) const = 0;
  // Runs cycle `program`; an alarm of the cycle stops the run (SimulationStop).
  virtual void Run(int program, const Arguments& arguments, CycleContext& context) = 0;
};

}  // namespace kolvane::simulation

// The plan check of the dry run: each measurement the program made against the
// measure step of the plan that asked for it. A step asks to touch its point `at`
// along its direction; the program must probe towards that point along that
// direction, the part as drawn must have its surface at that point, and every
// measurement must come from a measure step. It knows no dialect: the steps' lines
// in the program text and the measurements of the run are all it reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/trace.h"
#include "tools/kolvane/plan.h"

namespace kolvane::tools {

// Where each step of the plan begins in the program text: line numbers (1-based),
// one per step and one more for the line after the last step's text.
struct StepLines {
  std::vector<size_t> starts;

  // From offsets into the text (ProgramWriter::Write's stepStarts).
  static StepLines FromOffsets(std::u16string_view text, const std::vector<size_t>& offsets);
  // The 0-based step whose text holds line; -1 for a line outside the steps.
  long StepAt(size_t line) const;
  // "step 5 ("measure")" for the step holding line, empty outside the steps.
  std::string Name(const Plan& plan, size_t line) const;
};

struct PlanDeviation {
  size_t step = 0;  // 1-based
  size_t line = 0;  // of the program text
  std::string message;

  // "step 8 ("measure"), line 19: ..."
  std::string Describe(const Plan& plan) const;
};

// How far the program may probe from where the plan asks, in the machine's units.
double PlanReach(bool metric);

// The deviations from the plan, in the order of the program. finished: whether
// the run reached its end (a step that did not run is no deviation after a stop).
std::vector<PlanDeviation> CheckAgainstPlan(const Plan& plan, const StepLines& lines,
                                            const simulation::Measurements& measurements, bool finished,
                                            bool metric);

}  // namespace kolvane::tools

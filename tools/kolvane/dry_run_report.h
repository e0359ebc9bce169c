// The report of `kolvane simulate`: how the run ended, what it brought back, where
// the program left the plan, and for each feature of the part that the program
// measured, the points the records brought back beside the points the probe
// reports on the part as drawn, with a fitted circle for bores and bosses, the
// height and flatness for planes, and the verdict against the tolerance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/measured_results.h"
#include "simulation/interpreter.h"
#include "simulation/part_model.h"
#include "tools/kolvane/dry_run_features.h"

namespace kolvane::tools {

struct DryRunInfo {
  std::string program;  // "O7001 BORE-2IN", or the program file
  int32_t machine = 0;
  std::string machineName;
  std::string part;     // the part's name, else its file
  bool metric = false;
};

// Everything the writers of the report read.
struct DryRunOutcome {
  DryRunInfo info;
  simulation::RunResult run;
  results::MeasuredResults read;  // what the result reader made of the printed output
  std::vector<FeatureResult> features;
  DryRunVerdict verdict;
  bool planned = false;                // the program came from a plan (its check ran)
  std::vector<std::string> offPlan;    // the plan check's findings, each naming step and line
  std::string stopStep;                // the plan step of the stop's line ("step 5 ("measure")"), else empty
  std::vector<std::string> loadNotes;  // faults found while loading the program text

  // The outcome in one phrase: "stopped", "off the plan", "out of tolerance",
  // "in tolerance", "not judged".
  std::string Summary() const;
};

std::string FormatDryRunText(const DryRunOutcome& outcome, const simulation::PartModel& part);
std::string FormatDryRunJson(const DryRunOutcome& outcome, const simulation::PartModel& part);

// Whether the output has the records of the end of execution (3 and 9).
bool EndOfExecutionRead(const results::MeasuredResults& read);

}  // namespace kolvane::tools

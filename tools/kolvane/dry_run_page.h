// The dry run as one self-contained HTML page: the verdict, how the run ended, the
// findings of the plan check, the picture of the travel and the contacts (the top
// and side views, inline), and each feature's table with its deviations coloured
// against its tolerance. No script, no style sheet or font from elsewhere: the page
// reads the same offline. Every text that comes from the plan, the part, the
// machine or the program is escaped.
#pragma once

#include <string>

#include "simulation/part_model.h"
#include "tools/kolvane/dry_run_report.h"

namespace kolvane::tools {

std::string RenderDryRunPage(const DryRunOutcome& outcome, const simulation::PartModel& part);

}  // namespace kolvane::tools

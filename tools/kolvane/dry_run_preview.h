// The picture of a dry run: the stylus centre's travel as the simulated machine
// made it (positioning in blue, dashed where the move does not protect the probe,
// circular moves in violet, measuring moves in red), the points the probe touched
// (red dots labelled with the line of their call) and where it met the part in a
// move that must not meet it (a black cross).
#pragma once

#include <string>

#include "simulation/interpreter.h"

namespace kolvane::tools {

std::string RenderDryRunPreview(const simulation::RunResult& run, const std::string& title);

}  // namespace kolvane::tools

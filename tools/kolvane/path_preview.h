// A picture of a plan's probe path, so that a user can look at it before it runs on
// a machine: a top view (X to the right, Y up) and a side view (X to the right, Z
// up), each with the positioning moves (protected solid, unprotected dashed), the
// circular moves, the probing moves (from the prehit distance to the point, after
// the measuring macro's protected travel there from where the probe is) and the
// points to be measured, numbered by step. The views are drawn in the coordinates
// the plan gives the controller; rotary-table and wrist moves, which these views
// cannot show, are marked where they happen and listed below the views.
#pragma once

#include <string>

#include "tools/kolvane/plan.h"

namespace kolvane::tools {

// The picture as an SVG document (UTF-8). Numbers are written in the C locale.
std::string RenderPathPreview(const Plan& plan);

}  // namespace kolvane::tools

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
#include <string_view>
#include <vector>

#include "tools/kolvane/plan.h"

namespace kolvane::tools {

// What the picture draws: straight pieces of travel, marked places and notes.
enum class PreviewStroke { kProtected, kUnprotected, kArc, kProbe };
struct PreviewSegment {
  Vec3 from, to;
  PreviewStroke stroke;
};
struct PreviewMarker {
  Vec3 at;
  std::string label;
  bool isPoint;  // a point to be measured (else an annotation such as a table move)
  bool collision = false;  // where the stylus met the part in a move that must not meet it
};
struct PreviewPath {
  std::vector<PreviewSegment> segments;
  std::vector<PreviewMarker> markers;
  std::vector<std::string> notes;  // moves that the views cannot show: tables, wrist
  std::string pointLegend = "probing move, point (step)";
};

// The picture of path, titled title, as an SVG document (UTF-8).
std::string RenderPreview(const PreviewPath& path, std::string_view title);

// The picture as an SVG document (UTF-8). Numbers are written in the C locale.
std::string RenderPathPreview(const Plan& plan);

// Text made safe inside SVG or HTML markup, in text and in quoted attributes.
std::string EscapeMarkup(std::string_view text);

}  // namespace kolvane::tools

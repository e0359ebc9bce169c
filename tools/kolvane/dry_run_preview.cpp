#include "tools/kolvane/dry_run_preview.h"

#include "tools/kolvane/path_preview.h"

namespace kolvane::tools {

namespace {

Vec3 ToPlan(const simulation::Vec3& v) { return {v.x, v.y, v.z}; }

PreviewStroke StrokeOf(simulation::TravelKind kind) {
  switch (kind) {
    case simulation::TravelKind::kProtected: return PreviewStroke::kProtected;
    case simulation::TravelKind::kArc: return PreviewStroke::kArc;
    case simulation::TravelKind::kMeasuring: return PreviewStroke::kProbe;
    case simulation::TravelKind::kRapid:
    case simulation::TravelKind::kFeed: break;
  }
  return PreviewStroke::kUnprotected;
}

}  // namespace

std::string RenderDryRunPreview(const simulation::RunResult& run, const std::string& title) {
  PreviewPath path;
  path.pointLegend = "measuring move, contact (line)";
  // The measuring moves last, so that the way back along them does not hide them.
  for (bool measuring : {false, true})
    for (const simulation::TravelSegment& s : run.trace.segments)
      if ((s.kind == simulation::TravelKind::kMeasuring) == measuring)
        path.segments.push_back({ToPlan(s.from), ToPlan(s.to), StrokeOf(s.kind)});
  for (const simulation::Measurement& m : run.trace.measurements)
    path.markers.push_back({ToPlan(m.touch), std::to_string(m.line), true});
  for (const simulation::Collision& c : run.trace.collisions) {
    path.markers.push_back({ToPlan(c.touch), std::to_string(c.line), false, true});
  }
  path.notes = run.trace.notes;
  if (run.trace.segmentsDropped > 0)
    path.notes.push_back("the travel is drawn up to its " + std::to_string(run.trace.segments.size()) +
                         "th piece; " + std::to_string(run.trace.segmentsDropped) + " more are not drawn");
  if (run.stop) path.notes.push_back("stopped at " + run.stop->Describe());
  return RenderPreview(path, title);
}

}  // namespace kolvane::tools

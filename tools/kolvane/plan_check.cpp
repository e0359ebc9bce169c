#include "tools/kolvane/plan_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "simulation/geometry.h"

namespace kolvane::tools {

namespace {

using Point3 = simulation::Vec3;

Point3 ToSim(const Vec3& v) { return {v.x, v.y, v.z}; }

std::string Where(const Point3& p) {
  char text[96];
  std::snprintf(text, sizeof text, "X%.4f Y%.4f Z%.4f", p.x, p.y, p.z);
  return text;
}

std::string Along(const Point3& d) {
  char text[96];
  std::snprintf(text, sizeof text, "[%.4f, %.4f, %.4f]", d.x, d.y, d.z);
  return text;
}

// Directions closer than this angle are the same.
const double kSameDirection = std::cos(0.5 * simulation::kDegree);

}  // namespace

StepLines StepLines::FromOffsets(std::u16string_view text, const std::vector<size_t>& offsets) {
  StepLines lines;
  size_t line = 1, at = 0;
  for (size_t offset : offsets) {
    for (; at < offset && at < text.size(); ++at) {
      // CR LF, CR and LF each end a line, as the simulated control reads them.
      if (text[at] == u'\n' || (text[at] == u'\r' && (at + 1 >= text.size() || text[at + 1] != u'\n'))) ++line;
    }
    lines.starts.push_back(line);
  }
  return lines;
}

long StepLines::StepAt(size_t line) const {
  if (starts.size() < 2 || line < starts.front() || line >= starts.back()) return -1;
  // The last step that starts at or before line (steps without text share a start).
  auto after = std::upper_bound(starts.begin(), starts.end() - 1, line);
  return static_cast<long>(after - starts.begin()) - 1;
}

std::string StepLines::Name(const Plan& plan, size_t line) const {
  const long step = StepAt(line);
  if (step < 0 || static_cast<size_t>(step) >= plan.steps.size()) return {};
  return "step " + std::to_string(step + 1) + " (\"" + std::string(StepOpName(plan.steps[step])) + "\")";
}

std::string PlanDeviation::Describe(const Plan& plan) const {
  return "step " + std::to_string(step) + " (\"" + std::string(StepOpName(plan.steps[step - 1])) + "\"), line " +
         std::to_string(line) + ": " + message;
}

double PlanReach(bool metric) { return metric ? 0.025 : 0.001; }

std::vector<PlanDeviation> CheckAgainstPlan(const Plan& plan, const StepLines& lines,
                                            const simulation::Measurements& measurements, bool finished,
                                            bool metric) {
  std::vector<PlanDeviation> out;
  const double reach = PlanReach(metric);
  std::vector<bool> measured(plan.steps.size(), false);
  for (const simulation::Measurement& m : measurements) {
    const long index = lines.StepAt(m.mainLine);
    const auto* step = index >= 0 ? std::get_if<MeasureStep>(&plan.steps[index]) : nullptr;
    if (step == nullptr) {
      if (index >= 0) out.push_back({static_cast<size_t>(index) + 1, m.mainLine, "the program measures here, and the step asks for no measurement"});
      continue;
    }
    measured[index] = true;
    const size_t number = static_cast<size_t>(index) + 1;
    const Point3 at = ToSim(step->at), asked = simulation::Normalised(ToSim(step->direction));
    if (simulation::Dot(asked, m.direction) < kSameDirection)
      out.push_back({number, m.mainLine,
                     "the program probes along " + Along(m.direction) + "; the plan asks along " + Along(asked)});
    else if (simulation::Length(m.aim - at) > reach)
      out.push_back({number, m.mainLine,
                     "the program probes towards " + Where(m.aim) + "; the plan asks to touch " + Where(at)});
    else if (!m.nominal)
      out.push_back({number, m.mainLine, "the part as drawn has no surface on the way to " + Where(at)});
    else if (const double off = simulation::Dot(*m.nominal - at, m.direction); std::fabs(off) > reach) {
      char text[160];
      std::snprintf(text, sizeof text, "the part as drawn has its surface %.4f %s the point the plan asks to touch (%s)",
                    std::fabs(off), off < 0 ? "before" : "beyond",
                    off < 0 ? "the point lies inside the material" : "the point lies in the air before the surface");
      out.push_back({number, m.mainLine, text + std::string(": ") + Where(at)});
    }
  }
  if (finished)
    for (size_t i = 0; i < plan.steps.size(); ++i)
      if (std::holds_alternative<MeasureStep>(plan.steps[i]) && !measured[i])
        out.push_back({i + 1, lines.starts[i], "the program makes no measurement for this step"});
  std::stable_sort(out.begin(), out.end(), [](const PlanDeviation& a, const PlanDeviation& b) { return a.line < b.line; });
  return out;
}

}  // namespace kolvane::tools

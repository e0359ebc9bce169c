#include "tools/kolvane/dry_run_report.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "results/record_codes.h"

namespace kolvane::tools {

namespace {

using nlohmann::json;
using simulation::Vec3;

std::string Format(const char* format, double a) {
  char text[64];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

std::string FeatureTitle(const simulation::PartModel& part, const FeatureResult& r) {
  if (!r.feature) return "points no measurement made";
  const simulation::PartFeature& f = part.features()[*r.feature];
  std::string title = "\"" + f.name + "\" (" + FeatureTypeName(f.nominal.type);
  if (f.nominal.radius > 0) title += Format(", diameter %.4f", 2 * f.nominal.radius);
  return title + ")";
}

std::string StopKindName(simulation::StopKind kind) {
  switch (kind) {
    case simulation::StopKind::kAlarm: return "alarm";
    case simulation::StopKind::kCollision: return "collision";
    case simulation::StopKind::kStepLimit: return "step-limit";
    case simulation::StopKind::kError: break;
  }
  return "error";
}

unsigned long Count(size_t n) { return static_cast<unsigned long>(n); }

json Point3(const Vec3& p) { return json::array({p.x, p.y, p.z}); }

}  // namespace

bool EndOfExecutionRead(const results::MeasuredResults& read) {
  bool executeEnd = false, done = false;
  for (const results::EventRecord& e : read.events) {
    executeEnd = executeEnd || e.code == results::kRecordExecuteEnd;
    done = done || e.code == results::kRecordExecutionDone;
  }
  return executeEnd && done;
}

std::string DryRunOutcome::Summary() const {
  if (run.stop) return "stopped";
  if (!offPlan.empty()) return "off the plan";
  return VerdictName(verdict.overall);
}

namespace {

std::string Counted(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

std::string FormatDryRunText(const DryRunOutcome& o, const simulation::PartModel& part) {
  const DryRunInfo& info = o.info;
  const simulation::RunResult& run = o.run;
  const results::MeasuredResults& read = o.read;
  std::string out = "Dry run of " + info.program + " on machine " + std::to_string(info.machine) + " (" +
                    info.machineName + "), " + (info.metric ? "mm" : "inch") + ", part " + info.part + "\n";
  char line[320];
  std::snprintf(line, sizeof line, "%s: %lu block%s, %.1f s of moves and dwells; %lu line%s printed, %lu record%s read back",
                run.finished ? "The program ran to its end" : "The program stopped", Count(run.steps),
                run.steps == 1 ? "" : "s", run.seconds, Count(run.printedLines), run.printedLines == 1 ? "" : "s",
                Count(read.records), read.records == 1 ? "" : "s");
  out += line;
  out += ".\n";
  if (run.stop) out += "Stopped at " + run.stop->Describe() + (o.stopStep.empty() ? "" : " (" + o.stopStep + ")") + "\n";
  out += "Read back: " + Counted(read.points.size(), "stored point", "stored points") + ", " +
         Counted(read.evaluations.size(), "evaluation", "evaluations") + ", " +
         Counted(read.alignments.size(), "alignment", "alignments") + ", " +
         Counted(read.prompts.size(), "prompt", "prompts") + "; " +
         (EndOfExecutionRead(read) ? "the end of execution (records 3 and 9)" : "no end of execution (records 3 and 9 missing)") +
         ".\n";
  for (const results::ErrorRecord& e : read.errors)
    out += "The program reported error " + std::to_string(e.number) +
           (e.number == results::kErrorUnitsMismatch ? " (the units do not match)" : "") + " on output line " +
           std::to_string(e.origin.line) + ".\n";
  for (const results::MalformedRecord& m : read.malformed)
    out += "Output line " + std::to_string(m.line) + " cannot be read: " + m.field + ": " + m.message + ": " + m.text + "\n";
  for (const std::string& note : run.notes) out += "Note: " + note + "\n";
  for (const std::string& note : o.loadNotes) out += "Note: " + note + "\n";
  for (const std::string& d : o.offPlan) out += "Off the plan: " + d + "\n";
  for (size_t i = 0; i < o.features.size(); ++i) {
    const FeatureResult& r = o.features[i];
    const FeatureVerdict& v = o.verdict.features[i];
    out += "\n" + FeatureTitle(part, r) + ": " + std::to_string(r.points.size()) +
           (r.points.size() == 1 ? " point" : " points");
    if (v.tolerance) {
      std::snprintf(line, sizeof line, ", tolerance %.4f: %s (largest deviation %.4f)", *v.tolerance,
                    VerdictName(v.verdict), v.worst);
      out += line;
    } else if (r.feature) {
      out += ", no tolerance";
    }
    out += "\n   high    low  index          X          Y          Z  nominal X  nominal Y  nominal Z  deviation\n";
    for (const PointVerdict& p : v.points) {
      std::snprintf(line, sizeof line, "%7d %6d %6d %10.4f %10.4f %10.4f", p.high, p.low, p.index, p.actual.x,
                    p.actual.y, p.actual.z);
      out += line;
      const char* mark = p.verdict == Verdict::kOutOfTolerance ? "  out" : "";
      if (p.nominal) {
        std::snprintf(line, sizeof line, " %10.4f %10.4f %10.4f %10.4f%s\n", p.nominal->x, p.nominal->y, p.nominal->z,
                      p.deviation, mark);
        out += line;
      } else {
        out += p.programLine != 0 ? "   (the part as drawn has no surface there)\n" : "\n";
      }
    }
    const FeatureFit& fit = v.fit;
    if (fit.circle) {
      std::snprintf(line, sizeof line,
                    "  circle of %lu points: centre X%.4f Y%.4f Z%.4f, diameter %.4f (drawn: centre X%.4f Y%.4f Z%.4f, "
                    "diameter %.4f; %+.4f)\n",
                    Count(fit.points), fit.centre.x, fit.centre.y, fit.centre.z, fit.diameter, fit.nominalCentre.x,
                    fit.nominalCentre.y, fit.nominalCentre.z, fit.nominalDiameter, fit.diameter - fit.nominalDiameter);
      out += line;
    } else if (fit.height) {
      std::snprintf(line, sizeof line, "  face of %lu points: %+.4f from the drawn face on average, flatness %.4f\n",
                    Count(fit.points), fit.meanHeight, fit.flatness);
      out += line;
    }
  }
  out += "\nVerdict: ";
  if (run.stop) out += "the program stopped before its end";
  else if (!o.offPlan.empty()) out += "the program does not measure where the plan asks (" + Counted(o.offPlan.size(), "finding", "findings") + " above)";
  else if (o.verdict.overall == Verdict::kNotJudged) out += "not judged (no tolerance in the part file or the plan)";
  else out += VerdictName(o.verdict.overall);
  return out + "\n";
}

std::string FormatDryRunJson(const DryRunOutcome& o, const simulation::PartModel& part) {
  const DryRunInfo& info = o.info;
  const simulation::RunResult& run = o.run;
  const results::MeasuredResults& read = o.read;
  json doc;
  doc["program"] = info.program;
  doc["machine"] = {{"id", info.machine}, {"name", info.machineName}};
  doc["part"] = info.part;
  doc["units"] = info.metric ? "mm" : "inch";
  doc["finished"] = run.finished;
  doc["verdict"] = o.Summary();
  if (run.stop) {
    const simulation::Stop& s = *run.stop;
    doc["stop"] = {{"kind", StopKindName(s.kind)}, {"alarm", s.alarm},  {"line", s.line},
                   {"block", s.block},             {"message", s.message}, {"text", s.Describe()},
                   {"step", o.stopStep}};
  } else {
    doc["stop"] = nullptr;
  }
  doc["offPlan"] = o.offPlan;
  doc["steps"] = run.steps;
  doc["seconds"] = run.seconds;
  doc["printedLines"] = run.printedLines;
  json errors = json::array(), malformed = json::array();
  for (const results::ErrorRecord& e : read.errors) errors.push_back({{"number", e.number}, {"line", e.origin.line}});
  for (const results::MalformedRecord& m : read.malformed)
    malformed.push_back({{"line", m.line}, {"field", m.field}, {"message", m.message}, {"text", m.text}});
  doc["readBack"] = {{"records", read.records},
                     {"points", read.points.size()},
                     {"evaluations", read.evaluations.size()},
                     {"alignments", read.alignments.size()},
                     {"prompts", read.prompts.size()},
                     {"ended", EndOfExecutionRead(read)},
                     {"errors", errors},
                     {"otherLines", read.otherLines.size()},
                     {"malformed", malformed}};
  json notes = run.notes;
  for (const std::string& n : o.loadNotes) notes.push_back(n);
  doc["notes"] = notes;
  json list = json::array();
  for (size_t i = 0; i < o.features.size(); ++i) {
    const FeatureResult& r = o.features[i];
    const FeatureVerdict& v = o.verdict.features[i];
    json f;
    f["name"] = r.feature ? json(v.name) : json(nullptr);
    f["type"] = r.feature ? json(v.type) : json(nullptr);
    f["tolerance"] = v.tolerance ? json(*v.tolerance) : json(nullptr);
    f["verdict"] = VerdictName(v.verdict);
    f["largestDeviation"] = v.worst;
    json points = json::array();
    for (size_t k = 0; k < r.points.size(); ++k) {
      const FeaturePoint& p = r.points[k];
      const PointVerdict& pv = v.points[k];
      json q = {{"high", pv.high}, {"low", pv.low}, {"index", pv.index}, {"line", pv.outputLine},
                {"measured", Point3(pv.actual)}, {"verdict", VerdictName(pv.verdict)}};
      if (p.measurement != nullptr) {
        q["programLine"] = p.measurement->line;
        q["contact"] = Point3(p.measurement->touch);
        q["direction"] = Point3(p.measurement->direction);
        q["nominal"] = pv.nominal ? Point3(*pv.nominal) : json(nullptr);
        q["deviation"] = pv.deviation;
      }
      points.push_back(q);
    }
    f["points"] = points;
    const FeatureFit& fit = v.fit;
    if (fit.circle)
      f["circle"] = {{"points", fit.points},
                     {"centre", Point3(fit.centre)},
                     {"diameter", fit.diameter},
                     {"nominalCentre", Point3(fit.nominalCentre)},
                     {"nominalDiameter", fit.nominalDiameter}};
    if (fit.height) f["face"] = {{"points", fit.points}, {"meanHeight", fit.meanHeight}, {"flatness", fit.flatness}};
    list.push_back(f);
  }
  doc["features"] = list;
  return doc.dump(2) + "\n";
}

}  // namespace kolvane::tools

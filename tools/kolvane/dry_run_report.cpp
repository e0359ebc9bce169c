#include "tools/kolvane/dry_run_report.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "results/record_codes.h"

namespace kolvane::tools {

namespace {

using nlohmann::json;
using simulation::FeatureType;
using simulation::Vec3;

constexpr const char* kTypeNames[] = {"plane", "box", "sphere", "boss", "bore"};

std::string Format(const char* format, double a) {
  char text[64];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

// A point of a feature in the frame of the feature as drawn: turned back by the
// table's angle when the feature stands on the table.
Vec3 InFeatureFrame(const simulation::PartModel& part, const simulation::PartFeature& f, const Vec3& p, double table) {
  if (!f.onTable || part.table().letter == 0 || table == 0.0) return p;
  return simulation::RotateAbout(p, part.table().through, part.table().direction(), -table * simulation::kDegree);
}

Vec3 Measured(const FeaturePoint& p) { return {p.record.x, p.record.y, p.record.z}; }

}  // namespace

Fit FitFeature(const simulation::PartModel& part, const FeatureResult& result) {
  Fit fit;
  if (!result.feature) return fit;
  const simulation::PartFeature& f = part.features()[*result.feature];
  const simulation::Shape& s = f.nominal;
  const bool cylinder = s.type == FeatureType::kBoss || s.type == FeatureType::kBore;
  std::vector<Vec3> round, flat;  // in the feature's frame
  for (const FeaturePoint& p : result.points) {
    if (p.measurement == nullptr) continue;
    Vec3 q = InFeatureFrame(part, f, Measured(p), p.measurement->table);
    const Vec3 n = InFeatureFrame(part, f, p.measurement->normal, p.measurement->table) -
                   InFeatureFrame(part, f, Vec3{}, p.measurement->table);
    if (cylinder && std::fabs(simulation::Dot(n, s.axis)) < 0.5) round.push_back(q);
    else if (s.type == FeatureType::kPlane || cylinder) flat.push_back(q);
  }
  if (round.size() >= 3) {
    // Least squares circle (u^2 + v^2 + D u + E v + F = 0) across the axis.
    double suu = 0, suv = 0, svv = 0, su = 0, sv = 0, sw = 0, swu = 0, swv = 0, axial = 0;
    const double n = static_cast<double>(round.size());
    for (const Vec3& q : round) {
      const Vec3 v = q - s.point;
      const double a = simulation::Dot(v, s.across1), b = simulation::Dot(v, s.across2), w = a * a + b * b;
      suu += a * a, suv += a * b, svv += b * b, su += a, sv += b, sw += w, swu += w * a, swv += w * b;
      axial += simulation::Dot(v, s.axis) / n;
    }
    const double m[3][3] = {{suu, suv, su}, {suv, svv, sv}, {su, sv, n}};
    const double r[3] = {-swu, -swv, -sw};
    auto det = [](const double a[3][3]) {
      return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
             a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    if (std::fabs(d) > 1e-18) {
      double x[3];
      for (int k = 0; k < 3; ++k) {
        double mk[3][3];
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) mk[i][j] = j == k ? r[i] : m[i][j];
        x[k] = det(mk) / d;
      }
      const double cu = -x[0] / 2, cv = -x[1] / 2, rr = cu * cu + cv * cv - x[2];
      if (rr > 0) {
        fit.circle = true;
        fit.centre = s.point + s.across1 * cu + s.across2 * cv + s.axis * axial;
        fit.nominalCentre = s.point + s.axis * axial;
        fit.diameter = 2 * std::sqrt(rr);
        fit.nominalDiameter = 2 * s.radius;
        fit.points = round.size();
      }
    }
  }
  if (!flat.empty() && !fit.circle) {
    // Heights along the plane's normal, or along a cylinder's axis from its end.
    double low = INFINITY, high = -INFINITY, sum = 0;
    for (const Vec3& q : flat) {
      double h = simulation::Dot(q - s.point, s.axis);
      if (cylinder && h > s.length / 2) h -= s.length;
      low = std::min(low, h), high = std::max(high, h), sum += h;
    }
    fit.height = true;
    fit.meanHeight = sum / static_cast<double>(flat.size());
    fit.flatness = high - low;
    fit.points = flat.size();
  }
  return fit;
}

namespace {

std::string FeatureTitle(const simulation::PartModel& part, const FeatureResult& r) {
  if (!r.feature) return "points no measurement made";
  const simulation::PartFeature& f = part.features()[*r.feature];
  std::string title = "\"" + f.name + "\" (" + kTypeNames[static_cast<int>(f.nominal.type)];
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

double FeaturePoint::deviation() const {
  if (measurement == nullptr || !measurement->nominal) return 0.0;
  return simulation::Dot(Measured(*this) - *measurement->nominal, measurement->direction);
}

std::vector<FeatureResult> GroupByFeature(const simulation::RunResult& run, const results::MeasuredResults& read) {
  std::vector<FeatureResult> groups;
  for (const results::StoredPoint& p : read.points) {
    // The last measurement before the line that printed the record.
    const simulation::Measurement* made = nullptr;
    for (const simulation::Measurement& m : run.trace.measurements)
      if (m.printedBefore < p.origin.line) made = &m;
    std::optional<size_t> feature = made != nullptr ? std::optional<size_t>(made->feature) : std::nullopt;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const FeatureResult& g) { return g.feature == feature; });
    if (group == groups.end()) group = groups.insert(groups.end(), FeatureResult{feature, {}});
    group->points.push_back({p, made});
  }
  return groups;
}

namespace {

// Whether the output has the records of the end of execution (3 and 9).
bool Ended(const results::MeasuredResults& read) {
  bool executeEnd = false, done = false;
  for (const results::EventRecord& e : read.events) {
    executeEnd = executeEnd || e.code == results::kRecordExecuteEnd;
    done = done || e.code == results::kRecordExecutionDone;
  }
  return executeEnd && done;
}

std::string Counted(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

std::string FormatDryRunText(const DryRunInfo& info, const simulation::RunResult& run, const simulation::PartModel& part,
                             const results::MeasuredResults& read, const std::vector<FeatureResult>& features) {
  std::string out = "Dry run of " + info.program + " on machine " + std::to_string(info.machine) + " (" +
                    info.machineName + "), " + (info.metric ? "mm" : "inch") + ", part " + info.part + "\n";
  char line[320];
  std::snprintf(line, sizeof line, "%s: %lu block%s, %.1f s of moves and dwells; %lu line%s printed, %lu record%s read back",
                run.finished ? "The program ran to its end" : "The program stopped", Count(run.steps),
                run.steps == 1 ? "" : "s", run.seconds, Count(run.printedLines), run.printedLines == 1 ? "" : "s",
                Count(read.records), read.records == 1 ? "" : "s");
  out += line;
  out += ".\n";
  if (run.stop) out += "Stopped at " + run.stop->Describe() + "\n";
  out += "Read back: " + Counted(read.points.size(), "stored point", "stored points") + ", " +
         Counted(read.evaluations.size(), "evaluation", "evaluations") + ", " +
         Counted(read.alignments.size(), "alignment", "alignments") + ", " +
         Counted(read.prompts.size(), "prompt", "prompts") + "; " +
         (Ended(read) ? "the end of execution (records 3 and 9)" : "no end of execution (records 3 and 9 missing)") +
         ".\n";
  for (const results::ErrorRecord& e : read.errors)
    out += "The program reported error " + std::to_string(e.number) +
           (e.number == results::kErrorUnitsMismatch ? " (the units do not match)" : "") + " on output line " +
           std::to_string(e.origin.line) + ".\n";
  for (const results::MalformedRecord& m : read.malformed)
    out += "Output line " + std::to_string(m.line) + " cannot be read: " + m.field + ": " + m.message + ": " + m.text + "\n";
  for (const std::string& note : run.notes) out += "Note: " + note + "\n";
  for (const FeatureResult& r : features) {
    out += "\n" + FeatureTitle(part, r) + ": " + std::to_string(r.points.size()) +
           (r.points.size() == 1 ? " point\n" : " points\n");
    out += "   high    low  index          X          Y          Z  nominal X  nominal Y  nominal Z  deviation\n";
    for (const FeaturePoint& p : r.points) {
      std::snprintf(line, sizeof line, "%7d %6d %6d %10.4f %10.4f %10.4f", p.record.high, p.record.low, p.record.index,
                    p.record.x, p.record.y, p.record.z);
      out += line;
      if (p.measurement != nullptr && p.measurement->nominal) {
        const Vec3& n = *p.measurement->nominal;
        std::snprintf(line, sizeof line, " %10.4f %10.4f %10.4f %10.4f\n", n.x, n.y, n.z, p.deviation());
        out += line;
      } else {
        out += p.measurement != nullptr ? "   (the part as drawn has no surface there)\n" : "\n";
      }
    }
    const Fit fit = FitFeature(part, r);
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
  return out;
}

std::string FormatDryRunJson(const DryRunInfo& info, const simulation::RunResult& run, const simulation::PartModel& part,
                             const results::MeasuredResults& read, const std::vector<FeatureResult>& features) {
  json doc;
  doc["program"] = info.program;
  doc["machine"] = {{"id", info.machine}, {"name", info.machineName}};
  doc["part"] = info.part;
  doc["units"] = info.metric ? "mm" : "inch";
  doc["finished"] = run.finished;
  if (run.stop) {
    const simulation::Stop& s = *run.stop;
    doc["stop"] = {{"kind", StopKindName(s.kind)}, {"alarm", s.alarm},  {"line", s.line},
                   {"block", s.block},             {"message", s.message}, {"text", s.Describe()}};
  } else {
    doc["stop"] = nullptr;
  }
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
                     {"ended", Ended(read)},
                     {"errors", errors},
                     {"otherLines", read.otherLines.size()},
                     {"malformed", malformed}};
  doc["notes"] = run.notes;
  json list = json::array();
  for (const FeatureResult& r : features) {
    json f;
    if (r.feature) {
      const simulation::PartFeature& feature = part.features()[*r.feature];
      f["name"] = feature.name;
      f["type"] = kTypeNames[static_cast<int>(feature.nominal.type)];
    } else {
      f["name"] = nullptr;
      f["type"] = nullptr;
    }
    json points = json::array();
    for (const FeaturePoint& p : r.points) {
      json q = {{"high", p.record.high}, {"low", p.record.low}, {"index", p.record.index}, {"line", p.record.origin.line},
                {"measured", Point3(Measured(p))}};
      if (p.measurement != nullptr) {
        q["programLine"] = p.measurement->line;
        q["contact"] = Point3(p.measurement->touch);
        q["direction"] = Point3(p.measurement->direction);
        q["nominal"] = p.measurement->nominal ? Point3(*p.measurement->nominal) : json(nullptr);
        q["deviation"] = p.deviation();
      }
      points.push_back(q);
    }
    f["points"] = points;
    const Fit fit = FitFeature(part, r);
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

#include "tools/kolvane/dry_run_features.h"

#include <algorithm>
#include <cmath>

namespace kolvane::tools {

namespace {

using simulation::FeatureType;
using simulation::Vec3;

// A point of a feature in the frame of the feature as drawn: turned back by the
// table's angle when the feature stands on the table.
Vec3 InFeatureFrame(const simulation::PartModel& part, const simulation::PartFeature& f, const Vec3& p, double table) {
  if (!f.onTable || part.table().letter == 0 || table == 0.0) return p;
  return simulation::RotateAbout(p, part.table().through, part.table().direction(), -table * simulation::kDegree);
}

Vec3 Measured(const FeaturePoint& p) { return {p.record.x, p.record.y, p.record.z}; }

}  // namespace

FeatureFit FitFeature(const simulation::PartModel& part, const FeatureResult& result) {
  FeatureFit fit;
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

double FeaturePoint::deviation() const {
  if (measurement == nullptr || !measurement->nominal) return 0.0;
  return simulation::Dot(Measured(*this) - *measurement->nominal, measurement->direction);
}

std::vector<FeatureResult> GroupByFeature(const simulation::RunResult& run, const results::MeasuredResults& read) {
  std::vector<FeatureResult> groups;
  const simulation::Measurements& made = run.trace.measurements;
  size_t next = 0;  // the first measurement not before the record
  for (const results::StoredPoint& p : read.points) {
    // The last measurement before the line that printed the record.
    while (next < made.size() && made[next].printedBefore < p.origin.line) ++next;
    const simulation::Measurement* last = next > 0 ? &made[next - 1] : nullptr;
    std::optional<size_t> feature = last != nullptr ? std::optional<size_t>(last->feature) : std::nullopt;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const FeatureResult& g) { return g.feature == feature; });
    if (group == groups.end()) group = groups.insert(groups.end(), FeatureResult{feature, {}});
    group->points.push_back({p, last});
  }
  return groups;
}

const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::kInTolerance: return "in tolerance";
    case Verdict::kOutOfTolerance: return "out of tolerance";
    case Verdict::kNotJudged: break;
  }
  return "not judged";
}

const char* FeatureTypeName(simulation::FeatureType type) {
  constexpr const char* kNames[] = {"plane", "box", "sphere", "boss", "bore"};
  return kNames[static_cast<int>(type)];
}

namespace {

// The worse of two verdicts: out beats in, in beats not judged.
Verdict Worse(Verdict a, Verdict b) {
  if (a == Verdict::kOutOfTolerance || b == Verdict::kOutOfTolerance) return Verdict::kOutOfTolerance;
  if (a == Verdict::kInTolerance || b == Verdict::kInTolerance) return Verdict::kInTolerance;
  return Verdict::kNotJudged;
}

}  // namespace

DryRunVerdict JudgeFeatures(const simulation::PartModel& part, const std::vector<FeatureResult>& features,
                            const std::vector<std::optional<double>>& tolerances, std::optional<double> fallback) {
  DryRunVerdict out;
  for (const FeatureResult& r : features) {
    FeatureVerdict f;
    if (r.feature) {
      const simulation::PartFeature& feature = part.features()[*r.feature];
      f.name = feature.name;
      f.type = FeatureTypeName(feature.nominal.type);
      f.tolerance = *r.feature < tolerances.size() && tolerances[*r.feature] ? tolerances[*r.feature] : fallback;
    }
    f.fit = FitFeature(part, r);
    for (const FeaturePoint& p : r.points) {
      PointVerdict v;
      v.high = p.record.high, v.low = p.record.low, v.index = p.record.index;
      v.outputLine = p.record.origin.line;
      v.actual = Measured(p);
      if (p.measurement != nullptr) {
        v.programLine = p.measurement->line;
        v.nominal = p.measurement->nominal;
      }
      v.deviation = p.deviation();
      if (f.tolerance && r.feature)
        v.verdict = v.nominal && std::fabs(v.deviation) <= *f.tolerance ? Verdict::kInTolerance : Verdict::kOutOfTolerance;
      f.worst = std::max(f.worst, std::fabs(v.deviation));
      f.verdict = f.points.empty() ? v.verdict : Worse(f.verdict, v.verdict);
      f.points.push_back(v);
    }
    out.overall = out.features.empty() ? f.verdict : Worse(out.overall, f.verdict);
    out.features.push_back(std::move(f));
  }
  return out;
}

}  // namespace kolvane::tools

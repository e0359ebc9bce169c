// What the dry run makes of the points a program brought back: the points grouped
// by the feature of the part that each measurement touched, a fit for each feature
// (a circle for bores and bosses, the height and flatness of faces), and the
// verdict against the feature's tolerance. The verdict is a plain struct that any
// writer of the report reads (text, JSON, the HTML page, other formats).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "results/measured_results.h"
#include "simulation/interpreter.h"
#include "simulation/part_model.h"

namespace kolvane::tools {

// One point of a feature: the stored point read back and the measurement that made it.
struct FeaturePoint {
  results::StoredPoint record;
  const simulation::Measurement* measurement = nullptr;
  double deviation() const;  // along the probing direction, measured minus nominal; 0 without a nominal
};

struct FeatureResult {
  std::optional<size_t> feature;  // index in the part; nothing for points no measurement made
  std::vector<FeaturePoint> points;
};

// The points grouped by the feature the last measurement before each record
// touched, in the order the features were first measured. Linear in the records
// and measurements (both come in the order of the output).
std::vector<FeatureResult> GroupByFeature(const simulation::RunResult& run, const results::MeasuredResults& read);

// What the points say about the feature's size and place.
struct FeatureFit {
  bool circle = false;  // centre and diameter (bores, bosses)
  simulation::Vec3 centre, nominalCentre;
  double diameter = 0, nominalDiameter = 0;
  bool height = false;  // along the normal (planes, the end faces of bosses and bores)
  double meanHeight = 0, flatness = 0;
  size_t points = 0;
};
FeatureFit FitFeature(const simulation::PartModel& part, const FeatureResult& result);

enum class Verdict { kInTolerance, kOutOfTolerance, kNotJudged };
const char* VerdictName(Verdict v);  // "in tolerance", "out of tolerance", "not judged"

struct PointVerdict {
  int32_t high = 0, low = 0, index = 0;
  size_t outputLine = 0;   // of the record in the printed output
  size_t programLine = 0;  // of the measuring call; 0 when no measurement made the point
  simulation::Vec3 actual;
  std::optional<simulation::Vec3> nominal;  // nothing where the part as drawn has no surface
  double deviation = 0.0;
  Verdict verdict = Verdict::kNotJudged;
};

struct FeatureVerdict {
  std::string name, type;  // empty for the points no measurement made
  std::optional<double> tolerance;
  std::vector<PointVerdict> points;
  FeatureFit fit;
  double worst = 0.0;  // the largest deviation's size
  Verdict verdict = Verdict::kNotJudged;
};

struct DryRunVerdict {
  std::vector<FeatureVerdict> features;
  Verdict overall = Verdict::kNotJudged;  // out if any feature is out; in if one is in and none out
};

// tolerances: by feature index (the part file's), fallback the plan's. A point is
// in tolerance when its deviation lies within the band; a point the part as drawn
// has no surface for is out; a feature without a tolerance is not judged.
DryRunVerdict JudgeFeatures(const simulation::PartModel& part, const std::vector<FeatureResult>& features,
                            const std::vector<std::optional<double>>& tolerances, std::optional<double> fallback);

const char* FeatureTypeName(simulation::FeatureType type);

}  // namespace kolvane::tools

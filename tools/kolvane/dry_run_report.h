// The report of `kolvane simulate`: how the run ended, and for each feature of
// the part that the program measured, the points the records brought back beside
// the points the probe reports on the part as drawn, with a fitted circle for bores
// and bosses and the height and flatness for planes.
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

struct DryRunInfo {
  std::string program;  // "O7001 BORE-2IN"
  int32_t machine = 0;
  std::string machineName;
  std::string part;     // the part's name, else its file
  bool metric = false;
};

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

// What the points say about a feature's size and place.
struct Fit {
  bool circle = false;  // centre and diameter (bores, bosses)
  simulation::Vec3 centre, nominalCentre;
  double diameter = 0, nominalDiameter = 0;
  bool height = false;  // along the normal (planes, the end faces of bosses and bores)
  double meanHeight = 0, flatness = 0;
  size_t points = 0;
};

// The circle through the points across a boss's or a bore's axis, else the height
// and flatness of the points on a face; nothing for points no measurement made.
Fit FitFeature(const simulation::PartModel& part, const FeatureResult& result);

// The points grouped by the feature the last measurement before each record
// touched, in the order the features were first measured.
std::vector<FeatureResult> GroupByFeature(const simulation::RunResult& run, const results::MeasuredResults& read);

// The report; read is what the result reader made of the printed output.
std::string FormatDryRunText(const DryRunInfo& info, const simulation::RunResult& run, const simulation::PartModel& part,
                             const results::MeasuredResults& read, const std::vector<FeatureResult>& features);
std::string FormatDryRunJson(const DryRunInfo& info, const simulation::RunResult& run, const simulation::PartModel& part,
                             const results::MeasuredResults& read, const std::vector<FeatureResult>& features);

}  // namespace kolvane::tools

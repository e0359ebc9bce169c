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

#include "simulation/interpreter.h"
#include "simulation/part_model.h"

namespace kolvane::tools {

// A stored point (record 10) read back from the printed output.
struct ReadBackPoint {
  size_t line = 0;  // of the output, from 1
  int32_t high = 0, low = 0, index = 0;
  double x = 0, y = 0, z = 0;
};

struct DryRunInfo {
  std::string program;  // "O7001 BORE-2IN"
  int32_t machine = 0;
  std::string machineName;
  std::string part;     // the part's name, else its file
  bool metric = false;
  size_t records = 0;   // records read back
  size_t otherLines = 0;
  size_t malformed = 0;
};

// One point of a feature: the record and the measurement that made it.
struct FeaturePoint {
  ReadBackPoint record;
  const simulation::Measurement* measurement = nullptr;
  double deviation() const;  // along the probing direction, measured minus nominal; 0 without a nominal
};

struct FeatureResult {
  std::optional<size_t> feature;  // index in the part; nothing for points no measurement made
  std::vector<FeaturePoint> points;
};

// The points grouped by the feature the last measurement before each record
// touched, in the order the features were first measured.
std::vector<FeatureResult> GroupByFeature(const simulation::RunResult& run, const std::vector<ReadBackPoint>& points);

std::string FormatDryRunText(const DryRunInfo& info, const simulation::RunResult& run, const simulation::PartModel& part,
                             const std::vector<FeatureResult>& features);
std::string FormatDryRunJson(const DryRunInfo& info, const simulation::RunResult& run, const simulation::PartModel& part,
                             const std::vector<FeatureResult>& features);

}  // namespace kolvane::tools

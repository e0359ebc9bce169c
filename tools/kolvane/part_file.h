// The part file of `kolvane simulate`: the simulated part in JSON (planes, boxes,
// spheres, bosses and bores in machine coordinates and the machine's units, with
// their errors), the stylus, where the probe starts, and what the control holds
// when the program starts. docs/dry-run.md documents the format.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "simulation/geometry.h"
#include "simulation/part_model.h"

namespace kolvane::tools {

struct PartSetup {
  std::string name;
  simulation::PartModel part;
  std::optional<bool> metric;  // "units": the control's units; nothing: the machine's
  double stylusRadius = 0.0;
  std::optional<simulation::Vec3> start;  // nothing: DefaultStart()
  std::vector<std::pair<int, double>> variables;
  // Each feature's "tolerance" (by feature index): the band, either side of the
  // drawing, that its measured points must lie within; nothing: the plan's.
  std::vector<std::optional<double>> tolerances;

  // Where the probe starts when the file does not say: over the origin of X and Y,
  // above the part's top by half the part's size, and by 1 at least.
  simulation::Vec3 DefaultStart() const;
};

// Reads a part file from JSON text. A malformed file throws Failure(kExitBadPlan)
// whose message names the source, the feature and the field, for example:
// part.json: feature 2 ("bore"), field "diameter": expected a positive number.
PartSetup ParsePartFile(std::string_view json, std::string_view source);

// Reads and parses the file at path; a file that cannot be read throws
// Failure(kExitFile).
PartSetup ReadPartFile(const std::string& path);

}  // namespace kolvane::tools

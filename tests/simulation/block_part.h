// A rectangular block as the part on the table, for the tests of the simulated
// controls that probe it.
#pragma once

#include "simulation/part_model.h"

namespace kolvane::simulation {

// A block from corner low to corner high, its top face up, made as drawn.
inline PartModel BlockPart(Vec3 low, Vec3 high) {
  PartFeature f;
  f.name = "block";
  f.nominal = {FeatureType::kBox, low, {0, 0, 1}, high, 0, 0};
  f.ApplyErrors({});
  return PartModel({f}, {});
}

}  // namespace kolvane::simulation

// What the dry-run benchmarks share: the block with a bore that their points lie
// on, and the peak memory of the process.
#pragma once

#include <sys/resource.h>

#include "simulation/part_model.h"

namespace kolvane::bench {

// An 8 by 8 block, its top face at Z0, with a bore of diameter 2 in its middle.
inline simulation::PartModel DryRunPart() {
  using namespace kolvane::simulation;
  PartFeature block, bore;
  block.name = "block";
  block.nominal.type = FeatureType::kBox;
  block.nominal.point = {-4, -4, -2};
  block.nominal.corner = {4, 4, 0};
  block.ApplyErrors({});
  bore.name = "bore";
  bore.nominal.type = FeatureType::kBore;
  bore.nominal.point = {0, 0, -1.5};
  bore.nominal.length = 1.5;
  bore.nominal.radius = 1.0;
  bore.ApplyErrors({});
  return PartModel({block, bore}, {});
}

// The peak resident memory of the process so far, in megabytes.
inline double PeakMegabytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace kolvane::bench

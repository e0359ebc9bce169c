// `kolvane simulate --qif`: the dry run as a QIF 3.0 results document. The part
// file knows what the printed records cannot: the drawing. So each measured point
// is a point feature with its nominal (where the probe meets the part as drawn)
// and its measurement; each bore and boss whose points give a circle, and each face,
// is a feature with its nominal and its fit; and where a tolerance applies (the
// part file's, else the plan's), the feature's characteristics (diameter, position,
// flatness) carry nominal, actual, deviation, tolerance and verdict.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "simulation/geometry.h"
#include "tools/kolvane/dry_run_report.h"
#include "tools/kolvane/dry_run_features.h"
#include "tools/kolvane/qif_writer.h"

namespace kolvane::tools {

struct QifCharacteristic {
  enum class Kind { kDiameter, kPosition, kFlatness };
  Kind kind = Kind::kDiameter;
  double nominal = 0;    // diameter: as drawn; position and flatness: 0
  double actual = 0;     // the diameter; the position's diametrical deviation; the flatness
  double deviation = 0;  // actual - nominal
  // The tolerance: for a diameter the limits of its deviation; for a position or a
  // flatness the width of the zone (upper; lower is 0).
  double lower = 0, upper = 0;
  bool pass() const { return deviation >= lower && deviation <= upper; }
};

struct QifFeature {
  enum class Shape { kCircle, kPlane };
  std::string name;
  Shape shape = Shape::kCircle;
  bool internal = false;  // a bore
  simulation::Vec3 nominalLocation, nominalNormal, location, normal;
  double nominalDiameter = 0, diameter = 0;
  std::vector<QifCharacteristic> characteristics;
};

struct QifPoint {
  std::string name;                           // "point 2.1.3"
  simulation::Vec3 measured;
  std::optional<simulation::Vec3> nominal;    // nothing: no surface there on the part as drawn
  simulation::Vec3 normal;                    // of the surface touched
};

struct DryRunQif {
  QifHeader header;  // its verdict (passed) is the run's; nothing when nothing was judged
  std::vector<QifFeature> features;
  std::vector<QifPoint> points;
};

// What the dry run found, in QIF's terms. A feature's tolerance is a band either
// side of the drawing that its points must lie within; so its diameter may differ
// by twice the band either way, its centre may lie in a circle of twice the band
// (the position's diametrical zone), and its flatness is at most twice the band.
// The document's verdict is the dry run's own.
DryRunQif DryRunQifOf(const DryRunOutcome& outcome, const simulation::PartModel& part);

// Writes the document to path (under a temporary name until it is whole).
void WriteDryRunQif(const std::string& path, const DryRunQif& run);

}  // namespace kolvane::tools

// What a run did, for the report and the picture: the stylus centre's travel, the
// measurements the probing cycles made, and the moves the views cannot show.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "simulation/geometry.h"

namespace kolvane::simulation {

enum class TravelKind {
  kRapid,      // G00
  kFeed,       // G01
  kArc,        // G02, G03 (in pieces)
  kProtected,  // a probing cycle's protected positioning
  kMeasuring,  // a probing cycle's measuring move
};

// A straight piece of the stylus centre's travel, in machine coordinates.
struct TravelSegment {
  Vec3 from, to;
  TravelKind kind = TravelKind::kFeed;
  size_t line = 0;  // of the block (for a cycle, of its call)
};

// A measurement of a probing cycle: where the ball met the part and what the cycle
// made of it.
struct Measurement {
  size_t line = 0;        // of the cycle's call
  size_t mainLine = 0;    // of the main program's block that led to it (the call itself, or a macro's call)
  size_t feature = 0;     // index of the feature touched
  Vec3 aim;               // the point the cycle measured towards (work coordinates)
  Vec3 direction;         // the probing direction
  Vec3 centre, touch;     // the ball centre and the touched point (machine coordinates)
  Vec3 normal;            // the touched surface's outward normal
  double table = 0.0;     // the rotary table's angle (degrees)
  Vec3 reported;          // the point the cycle left in the result variables (work coordinates)
  std::optional<Vec3> nominal;  // what it would report on the part as drawn; nothing when it would miss
  size_t printedBefore = 0;     // lines the output port had sent before it
};

// A run's measurements, one a point: a deque, so that a long run neither copies
// them as they grow nor holds room for as many again.
using Measurements = std::deque<Measurement>;

// The stylus met the part where it must not (the move that stopped the run).
struct Collision {
  size_t line = 0;
  size_t feature = 0;
  Vec3 centre, touch;
};

struct Trace {
  std::vector<TravelSegment> segments;  // the first MachineSetup::travelKept of them
  size_t segmentsDropped = 0;           // pieces of travel past those
  Measurements measurements;
  std::vector<Collision> collisions;
  std::vector<std::string> notes;  // table moves and the like, "line 12: table A to 90.000"
};

}  // namespace kolvane::simulation

// A measurement plan: what the host would ask a controller for, one step after the
// other, read from a JSON file (the format is documented in examples/README.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kolvane::tools {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

// A positioning move (MoveTo).
struct MoveStep {
  Vec3 to;
  double feed = 0.0;
  bool isProtected = true;
};

// How a point is measured: Measure with mode 0 ("point"), 1 ("axis", along one axis),
// 2 ("xy", in the XY plane) or 3 ("surface"), or MeasureEdgeSurface / MeasureEdge.
enum class MeasureKind { kPoint, kAxis, kPlaneXY, kSurface, kEdgeSurface, kEdge };

struct MeasureStep {
  MeasureKind kind = MeasureKind::kPoint;
  Vec3 at;
  Vec3 direction;
  double feed = 0.0;
  double prehit = 0.0;
  double retract = 0.0;
  int axis = 2;  // kAxis: 0 X, 1 Y, 2 Z

  // The measType argument of the interface: mode + 4 * axis.
  int32_t MeasType() const;
};

// A circular move (CircularMove). plane: 3 XY, 2 XZ, 1 YZ, as the interface's plndir.
struct ArcStep {
  Vec3 start, center, end;
  int plane = 3;
  bool clockwise = true;
  double feed = 0.0;

  int32_t PlaneDirection() const { return clockwise ? -plane : plane; }
};

// A rotary-table move: table 1 with MoveTable, table 2 with MoveTables.
struct TableStep {
  double angle = 0.0;
  double feed = 0.0;
  int table = 1;
};

// A wrist move (MoveWrist(a, b)).
struct WristStep {
  double a = 0.0, b = 0.0;
};

struct StorePointStep {  // OutputStoredPointBC
  int32_t high = 0, low = 0, index = 0;
};
struct EvaluateStep {  // Evaluate
  int32_t high = 0, low = 0;
};
struct AlignStep {  // AlignmentID
  int32_t high = 0, low = 0;
};
struct PromptStep {  // PromptTraceField
  std::u16string text;
  int32_t high = 0, low = 0;
};
struct SetVariableStep {  // SetLocalVariable
  int32_t variable = 0;
  double value = 0.0;
};
struct IncrementVariableStep {  // IncrLocalVariable
  int32_t variable = 0;
};
struct WaitVariableZeroStep {  // WaitLocalVariableZero
  int32_t variable = 0;
};
struct CommentStep {  // Comment
  std::u16string text;
};
struct ProbeRadiusStep {  // ProbeRadiusID
  std::u16string probe, tip;
};

using Step = std::variant<MoveStep, MeasureStep, ArcStep, TableStep, WristStep, StorePointStep, EvaluateStep,
                          AlignStep, PromptStep, SetVariableStep, IncrementVariableStep, WaitVariableZeroStep,
                          CommentStep, ProbeRadiusStep>;

struct Plan {
  std::u16string number;   // the program's number text for the header, e.g. "O7001"
  std::u16string name;     // the program's name, reported back with result record 1
  std::u16string comment;  // the header comment
  std::optional<int32_t> machine;
  // The tolerance of the features the part file gives none: the band, either side
  // of the drawing, that their measured points must lie within (the dry run).
  std::optional<double> tolerance;
  std::vector<Step> steps;
};

// The "op" name of a step as the plan file writes it ("move", "measure", ...).
std::string_view StepOpName(const Step& step);

// The "kind" name of a measurement as the plan file writes it ("point", "xy", ...).
std::string_view MeasureKindName(MeasureKind kind);

// Reads a plan from JSON text. A malformed plan throws Failure(kExitBadPlan) whose
// message names the source, the step (1-based, with its op) and the field, for
// example: plan.json: step 3 ("measure"), field "direction": expected an array of
// three numbers.
Plan ParsePlan(std::string_view json, std::string_view source);

// Reads and parses the file at path; a file that cannot be read throws
// Failure(kExitFile).
Plan ReadPlanFile(const std::string& path);

// Reads the plan file at path without holding it whole, for plans of any size: its
// head (number, name, comment, machine; no steps) first, then each step in turn to
// step, as soon as it is read, with its number from 1. The file is read twice, so
// that the head is known before the first step whatever the order of its fields;
// faults are reported as ReadPlanFile reports them, a fault of the head or of the
// JSON before any step is handed on.
void StreamPlanFile(const std::string& path, const std::function<void(const Plan& head)>& start,
                    const std::function<void(const Step& step, size_t number)>& step);

}  // namespace kolvane::tools

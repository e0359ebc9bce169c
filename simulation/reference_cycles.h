// The reference probing cycles: what the macro numbers that Kolvane's FANUC-style
// templates call do on the simulated control (docs/dry-run.md is their contract).
//
//   O9810 protected positioning  X Y Z (all three), F
//   O9811 single-axis measurement  one of X, Y, Z: the target on that axis
//   O9821 vector measurement  X Y [Z] the point, [I J K] the direction, [Q] the
//         approach, F; without Z in the XY plane at the current height; with C
//         (the point form, J1. X Y Z C1.) straight from the probe to the point;
//         D A the angle form: along the angle A in the XY plane, the surface at
//         the distance D from the probe, the result also in #135, #136 as the 2D
//         support macro reads it
//   O9832 probe on, O9833 probe off
//   the units check (the machine's UnitsMacro, 9724 by default): leaves 1.0 (mm)
//         or 0.03937 (inch) in the machine's UnitsAddress
//
// A measurement leaves the measured surface point (the ball centre at contact plus
// the stylus radius along the probing direction) in the machine's result
// variables, and the ball centre in the skip position (#5061...); the stylus
// radius is read from the machine's probe radius variable. An alarm stops the run.
#pragma once

#include <optional>
#include <string>

#include "simulation/cycle_library.h"

namespace kolvane::simulation {

struct CycleSetup {
  int resultX = 124, resultY = 125, resultZ = 126;  // RptMeasX, RptMeasY, RptMeasZ
  int probeRadius = 501;                            // ProbeSizeAddress
  int unitsMacro = 9724, unitsVariable = 129;       // UnitsMacro, UnitsAddress
  bool metric = false;                              // the control's units
  int probeTool = 0;  // the probe's tool number; 0: the cycles do not check the spindle
  // Where the angle form leaves its X and Y pushed out by the stylus radius, as the
  // dialect's 2D support macro reads them (the base's #135, #136; a dialect may
  // name its result variables themselves).
  int angleResultX = 135, angleResultY = 136;
  int resultZAlso = 0;  // a further variable for the measured Z, as the dialect's support macros read it; 0: none
  // The stylus radius of cycles that hold their calibration themselves, in place of
  // reading it from probeRadius (the dialects whose machines have no such address).
  std::optional<double> heldRadius;
};

// The cycle numbers.
constexpr int kCycleProtectedMove = 9810;
constexpr int kCycleSingleAxis = 9811;
constexpr int kCycleVectorMeasure = 9821;
constexpr int kCycleProbeOn = 9832;
constexpr int kCycleProbeOff = 9833;

// Where the angle form of O9821 leaves its X and Y for the 2D support macro.
constexpr int kAngleResultX = 135, kAngleResultY = 136;
// The radius the cycles' Z results are compensated by, as the support macros read
// it (the control holds the stylus radius there).
constexpr int kCycleZRadius = 116;

// Their alarms (3000 + n, as #3000 = n raises them).
constexpr int kAlarmPathObstructed = 3075;
constexpr int kAlarmNoContact = 3076;
constexpr int kAlarmProbeOff = 3090;
constexpr int kAlarmBadArguments = 3091;
constexpr int kAlarmProbeNotLoaded = 3092;

class ReferenceCycles : public CycleLibrary {
 public:
  explicit ReferenceCycles(const CycleSetup& setup) : setup_(setup) {}

  bool Has(int program) const override;
  void Run(int program, const Arguments& arguments, CycleContext& context) override;

  bool probeOn() const { return probeOn_; }
  // How far a measuring move searches beyond its point, and the approach of a
  // measurement with a direction and no Q, in the control's units.
  double searchBeyond() const { return setup_.metric ? 5.0 : 0.2; }

 private:
  void ProtectedMove(const Arguments& a, CycleContext& c);
  void SingleAxis(const Arguments& a, CycleContext& c);
  void VectorMeasure(const Arguments& a, CycleContext& c);
  void AngleMeasure(const Arguments& a, CycleContext& c);
  void ProbeOn(CycleContext& c);
  // The measuring move from the ball's position along direction towards point and
  // beyond it; stores the result, then brings the ball back to where it started.
  Vec3 Measure(const Vec3& point, const Vec3& direction, double feed, CycleContext& c);
  void RequireProbe(int program) const;
  double Radius(CycleContext& c) const;
  // A protected move to work (work coordinates); the alarm names it as what
  // followed by the point (written only when it is raised).
  void MoveProtected(const Vec3& work, const char* what, double feed, CycleContext& c);

  CycleSetup setup_;
  bool probeOn_ = false;
};

}  // namespace kolvane::simulation

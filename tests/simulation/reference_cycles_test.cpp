// The reference probing cycles against parts with known geometry: the measured
// point lands where geometry puts it, and a move that meets the part, a search
// that meets nothing, and calls that lack what the cycle needs raise their alarms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "simulation/interpreter.h"
#include "simulation/program_library.h"
#include "simulation/reference_cycles.h"

namespace kolvane::simulation {
namespace {

constexpr double kStylus = 0.1;

PartFeature Feature(FeatureType type, Vec3 point, Vec3 axis, double length, double radius, Vec3 corner = {},
                    FeatureErrors errors = {}) {
  PartFeature f;
  f.name = type == FeatureType::kBore ? "bore" : type == FeatureType::kPlane ? "face" : "solid";
  f.nominal = {type, point, axis, corner, length, radius};
  f.ApplyErrors(errors);
  return f;
}

struct Outcome {
  RunResult run;
  Vec3 result;    // #124, #125, #126
  double units;   // #129
};

Outcome RunCycles(const std::string& text, const PartModel& part, Vec3 start, CycleSetup cycles = {}) {
  ControlSetup setup;
  setup.machine.start = start;
  setup.machine.stylusRadius = kStylus;
  setup.machine.metric = cycles.metric;
  setup.variables = {{cycles.probeRadius, kStylus}};
  ProgramLibrary library(text);
  ReferenceCycles reference(cycles);
  Interpreter interpreter(library, part, setup, &reference);
  Outcome o{interpreter.Run(), {}, 0};
  o.result = {interpreter.variables().Find(124)->Or0(), interpreter.variables().Find(125)->Or0(),
              interpreter.variables().Find(126)->Or0()};
  o.units = interpreter.variables().Find(129)->Or0();
  return o;
}

TEST(ReferenceCycles, MeasurementsLandWhereTheGeometryPutsThem) {
  // A face 0.002 high, its normal tilted by 0.001 in X; a bore of diameter 2.0012
  // whose centre is 0.0004, -0.0003 off; a sphere of diameter 2; a boss of radius 1.
  FeatureErrors tilted;
  tilted.offset = {0, 0, 0.002};
  tilted.direction = {0.001, 0, 1};
  FeatureErrors bored;
  bored.diameter = 2.0012;
  bored.offset = {0.0004, -0.0003, 0};
  const PartModel face({Feature(FeatureType::kPlane, {0, 0, 0}, {0, 0, 1}, 0, 0, {}, tilted)}, {});
  const PartModel block({Feature(FeatureType::kBox, {-2, -2, -2}, {0, 0, 1}, 0, 0, {2, 2, 0}),
                         Feature(FeatureType::kBore, {0, 0, -1.5}, {0, 0, 1}, 1.5, 1, {}, bored)},
                        {});
  const PartModel sphere({Feature(FeatureType::kSphere, {0, 0, 0}, {0, 0, 1}, 0, 1)}, {});
  const PartModel boss({Feature(FeatureType::kBoss, {0, 0, -1}, {0, 0, 1}, 1, 1)}, {});

  const double cosTilt = 1 / std::sqrt(1 + 0.001 * 0.001);
  const double boreX = 0.0004 + std::sqrt((1.0006 - kStylus) * (1.0006 - kStylus) - 0.0003 * 0.0003) + kStylus;
  struct Case {
    const char* name;
    const PartModel* part;
    Vec3 start;
    const char* call;
    Vec3 expected;
  } cases[] = {
      // Straight down from the start: the face's height at X1, and the stylus
      // radius along -Z short of the tilted normal.
      {"a point towards the face", &face, {1, 0, 1}, "G65P9821X1.Y0Z0", {1, 0, 0.002 - 0.001 + kStylus * (1 / cosTilt - 1)}},
      // In the XY plane at the probe's height, from the bore's drawn centre.
      {"a point in XY in the bore", &block, {0, 0, -0.5}, "G65P9821X1.Y0", {boreX, 0, -0.5}},
      // With a direction: protected to 0.5 before the point, then along -I -K.
      {"a point with a direction", &sphere, {2, 0, 2}, "G65P9821X0.6Y0Z0.8I-0.6J0K-0.8Q0.5", {0.6, 0, 0.8}},
      {"a single axis in -X", &boss, {3, 0, -0.5}, "G65P9811X1.", {1, 0, -0.5}},
      {"a single axis in -Z", &face, {5, 0, 1}, "G65P9811Z0", {5, 0, 0.002 - 0.005 + kStylus * (1 / cosTilt - 1)}},
      // The point form of the proposals: J1. with C is no direction, so straight
      // down from the start, as without I, J, K.
      {"the point form", &face, {1, 0, 1}, "G65P9821J1.X1.Y0Z0C1.", {1, 0, 0.002 - 0.001 + kStylus * (1 / cosTilt - 1)}},
      // The angle form from the bore's drawn centre: along A = 0 at the distance D.
      {"the angle form in the bore", &block, {0, 0, -0.5}, "G65P9821D1.A0", {boreX, 0, -0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = RunCycles(std::string("M06T1\nG65P9832\n") + c.call + "\nM30\n", *c.part, c.start);
    ASSERT_FALSE(o.run.stop) << o.run.stop->Describe();
    EXPECT_NEAR(o.result.x, c.expected.x, 1e-9);
    EXPECT_NEAR(o.result.y, c.expected.y, 1e-9);
    EXPECT_NEAR(o.result.z, c.expected.z, 1e-9);
    ASSERT_EQ(o.run.trace.measurements.size(), 1u);
    EXPECT_EQ(o.run.trace.measurements[0].line, 3u);
  }
}

TEST(ReferenceCycles, TheAngleFormLeavesWhatTheSupportMacroTakes) {
  // A bore of radius 1 about the origin, measured from its centre at 30 degrees;
  // the 2D support macro of the proposals (O1002) takes the mean tip radius off
  // #135, #136 along the angle and gives the measured point again.
  const PartModel block({Feature(FeatureType::kBox, {-2, -2, -2}, {0, 0, 1}, 0, 0, {2, 2, 0}),
                         Feature(FeatureType::kBore, {0, 0, -1.5}, {0, 0, 1}, 1.5, 1)},
                        {});
  const std::string support =
      "O1002 (2D SUPPORT MACRO)\n#33 = [#501+#502]/2.0\n#124 = #135 - #33*COS[#1]\n"
      "#125 = #136 - #33*SIN[#1]\n#126 = #126 - #116 + #33\nM99\n";
  ControlSetup setup;
  setup.machine.start = {0, 0, -0.5};
  setup.machine.stylusRadius = kStylus;
  setup.variables = {{501, kStylus}, {502, kStylus}, {kCycleZRadius, kStylus}};
  ProgramLibrary library("M06T1\nG65P9832\nG65P9821D1.A30.\nG65P1002A30.\nM30\n", support);
  ReferenceCycles reference{CycleSetup{}};
  Interpreter interpreter(library, block, setup, &reference);
  const RunResult run = interpreter.Run();
  ASSERT_FALSE(run.stop) << run.stop->Describe();
  const double c = std::cos(30 * kDegree), s = std::sin(30 * kDegree);
  EXPECT_NEAR(interpreter.variables().Find(124)->Or0(), c, 1e-9);
  EXPECT_NEAR(interpreter.variables().Find(125)->Or0(), s, 1e-9);
  EXPECT_NEAR(interpreter.variables().Find(126)->Or0(), -0.5, 1e-9);
  ASSERT_EQ(run.trace.measurements.size(), 1u);
  EXPECT_NEAR(Distance(run.trace.measurements[0].aim, {c, s, -0.5}), 0.0, 1e-9) << "aimed D along A";
}

TEST(ReferenceCycles, AlarmsNameTheLineOfTheCall) {
  const PartModel face({Feature(FeatureType::kPlane, {0, 0, 0}, {0, 0, 1}, 0, 0)}, {});
  CycleSetup probeIsT1;
  probeIsT1.probeTool = 1;
  struct Case {
    const char* name;
    const char* program;
    CycleSetup cycles;
    const char* described;
  } cases[] = {
      {"a protected move into the part", "G65P9832\nG65P9810X0Y0Z-1.F100.\n", {},
       "line 2: alarm 3075 PATH OBSTRUCTED: the probe met \"face\" at X0.0000 Y0.0000 Z0.1000 on its way to X0.0000 "
       "Y0.0000 Z-1.0000 and stopped (collision): G65P9810X0Y0Z-1.F100."},
      {"a search that finds no surface", "G65P9832\nG65P9821X3.Y0\n", {},
       "line 2: alarm 3076 NO CONTACT: the probe found no surface on its way from X0.0000 Y0.0000 Z1.0000 through "
       "X3.0000 Y0.0000 Z1.0000 to X3.2000 Y0.0000 Z1.0000: G65P9821X3.Y0"},
      {"a move template that drops Z", "G65P9832\nG65P9810X1.Y1.F100.\n", {},
       "line 2: alarm 3091 MOVE WITHOUT Z: O9810 moves to X, Y and Z, and the call gives no Z: G65P9810X1.Y1.F100."},
      {"a move with the probe off", "G65P9810X1.Y1.Z1.F100.\n", {},
       "line 1: alarm 3090 PROBE NOT ENABLED: O9810 needs the probe switched on (G65 P9832) before it: "
       "G65P9810X1.Y1.Z1.F100."},
      {"the probe switched on in the wrong tool", "M06T4\nG65P9832\n", probeIsT1,
       "line 2: alarm 3092 PROBE NOT IN THE SPINDLE: the probe is T1, the spindle holds T4: G65P9832"},
      {"a single-axis call with two axes", "G65P9832\nG65P9811X1.Z0\n", {},
       "line 2: alarm 3091 ONE AXIS: O9811 measures along one of X, Y, Z; the call gives 2: G65P9811X1.Z0"},
      {"an angle form without a distance", "G65P9832\nG65P9821D0A90.\n", {},
       "line 2: alarm 3091 DISTANCE D0.000000: O9821 measures along A at the distance D from the probe (D above 0): "
       "G65P9821D0A90."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = RunCycles(c.program, face, {0, 0, 1}, c.cycles);
    ASSERT_TRUE(o.run.stop.has_value());
    EXPECT_EQ(o.run.stop->kind, StopKind::kAlarm);
    EXPECT_EQ(o.run.stop->Describe(), c.described);
  }
}

TEST(ReferenceCycles, TheUnitsCheckTellsTheControlsUnits) {
  const PartModel face({Feature(FeatureType::kPlane, {0, 0, 0}, {0, 0, 1}, 0, 0)}, {});
  CycleSetup metric;
  metric.metric = true;
  EXPECT_DOUBLE_EQ(RunCycles("G65P9724\n", face, {0, 0, 1}).units, 0.03937);
  EXPECT_DOUBLE_EQ(RunCycles("G65P9724\n", face, {0, 0, 1}, metric).units, 1.0);
}

}  // namespace
}  // namespace kolvane::simulation

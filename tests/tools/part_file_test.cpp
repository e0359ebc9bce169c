// The part file: what it describes, and the faults it is refused for, each naming
// the feature and the field.
#include <gtest/gtest.h>

#include "tools/kolvane/part_file.h"
#include "tools/kolvane/report.h"

namespace kolvane::tools {
namespace {

// Parses part files given as JSON text and checks both the resulting setup and the refusals. A
// good file yields features that hold a nominal shape and an actual one, which is the nominal with
// its "error" entries applied, and the probe's default start is worked out from the whole part. A
// faulty file yields no setup: the parser throws a Failure whose status and full message are
// compared.
TEST(PartFile, ReadsThePartTheStylusAndTheControl) {
  PartSetup s = ParsePartFile(R"({"format": "kolvane-part/1", "units": "mm", "stylus-radius": 1.5,
      "table": {"axis": "C", "through": [10, 0, 0]}, "variables": {"500": 2.5},
      "features": [
        {"type": "box", "min": [-50, -50, -20], "max": [50, 50, 0]},
        {"name": "pin", "type": "boss", "from": [10, 0, 0], "to": [10, 0, 30], "diameter": 12, "on-table": true,
         "error": {"offset": [0.01, 0, 0], "diameter": 11.98, "axis": [0, 0.001, 1], "form": {"amplitude": 0.002, "lobes": 3}}}]})",
                              "p.json");
  // Comparing with a filled optional fails for an empty one as well as for false.
  EXPECT_EQ(s.metric, std::optional<bool>(true));
  EXPECT_EQ(s.stylusRadius, 1.5);
  ASSERT_EQ(s.variables.size(), 1u);
  // JSON object keys are text, so the parser turns "500" into the integer 500; a key such as "x1"
  // is refused in the test below.
  EXPECT_EQ(s.variables[0], (std::pair<int, double>{500, 2.5}));
  ASSERT_EQ(s.part.features().size(), 2u);
  // The box has no name in the JSON, so the parser supplies one.
  EXPECT_EQ(s.part.features()[0].name, "box 1");
  const simulation::PartFeature& pin = s.part.features()[1];
  EXPECT_TRUE(pin.onTable);
  EXPECT_EQ(s.part.table().letter, 'C');
  EXPECT_DOUBLE_EQ(pin.nominal.radius, 6.0);
  // The error's diameter is the actual size, not a deviation from the nominal: 11.98 / 2 = 5.99.
  // The offset is a deviation, so x becomes 10 + 0.01 = 10.01.
  EXPECT_DOUBLE_EQ(pin.actual.radius, 5.99);
  EXPECT_DOUBLE_EQ(pin.actual.point.x, 10.01);
  EXPECT_EQ(pin.actual.lobes, 3);
  // Without a start the probe starts over the origin, above the part's top (the pin's
  // end, with its radius as a margin) by half the part's size.
  EXPECT_GT(s.part.Top(), 30.0);
  EXPECT_DOUBLE_EQ(s.DefaultStart().z, s.part.Top() + s.part.Size() / 2);
  // The start stays at x 0 although the table axis and the pin both stand at x 10.
  EXPECT_DOUBLE_EQ(s.DefaultStart().x, 0.0);
}

TEST(PartFile, FaultsNameTheFeatureAndTheField) {
  struct Case {
    const char* json;
    // Messages are compared whole, so a new top-level field or box error also changes the lists
    // expected here.
    const char* message;
  } cases[] = {
      {R"({"features": [{"type": "bore", "from": [0, 0, 0], "to": [0, 0, 1], "diameter": 2}]})",
       "p.json, field \"features\": a bore is a hole in the part's other features, and the part has none (add a box "
       "or a plane)"},
      {R"({"features": [{"name": "b", "type": "sphere", "center": [0, 0, 0], "diameter": -1}]})",
       "p.json: feature 1 (\"b\"), field \"diameter\": expected a positive number"},
      {R"({"features": [{"type": "plane", "point": [0, 0, 0], "normal": [0, 0, 0]}]})",
       "p.json: feature 1, field \"normal\": expected a direction, not the zero vector"},
      {R"({"features": [{"type": "box", "min": [0, 0, 0], "max": [1, 1, 1], "on-table": true}]})",
       "p.json: feature 1, field \"on-table\": the part has no \"table\" for it to stand on"},
      {R"({"features": [{"type": "box", "min": [0, 0, 0], "max": [1, 1, 1], "error": {"diameter": 2}}]})",
       "p.json: feature 1, error, field \"diameter\": is not an error of a box; its errors are offset"},
      {R"({"features": [{"type": "boss", "from": [0, 0, 0], "to": [0, 0, 1], "diameter": 1, "error": {"form": {"amplitude": 0.1}}}]})",
       "p.json: feature 1, error, form, field \"lobes\": is missing"},
      {R"({"stylus": 1, "features": []})",
       "p.json, field \"stylus\": is not a field of a part file; its fields are format, name, units, stylus-radius, "
       "start, table, variables, features"},
      {R"({"variables": {"x1": 2}, "features": [{"type": "box", "min": [0, 0, 0], "max": [1, 1, 1]}]})",
       "p.json, field \"variables\": \"x1\" is not a variable number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      ParsePartFile(c.json, "p.json");
      // Reached only when nothing was thrown; it records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.status(), kExitBadPlan);
      EXPECT_EQ(std::string(f.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace kolvane::tools

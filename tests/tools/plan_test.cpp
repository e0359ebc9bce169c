// The plan reader: what a plan's steps become in the arguments of the interface,
// and how a malformed plan is reported (source, step, field).
#include <gtest/gtest.h>

#include "tools/kolvane/plan.h"
#include "tools/kolvane/report.h"

namespace kolvane::tools {
namespace {

TEST(Plan, StepsBecomeTheArgumentsOfTheInterface) {
  Plan plan = ParsePlan(R"({
    "format": "kolvane-plan/1", "machine": 3,
    "program": {"number": "O12", "name": "Ä1"},
    "steps": [
      {"op": "move", "to": [1, 2, 3], "feed": 50, "protected": false},
      {"op": "measure", "kind": "axis", "axis": "y", "at": [0, 0, 0], "direction": [0, 1, 0], "feed": 5},
      {"op": "measure", "kind": "xy", "at": [0, 0, 0], "direction": [1, 0, 0], "feed": 5, "prehit": 2, "retract": 3},
      {"op": "measure", "kind": "edge", "at": [0, 0, 0], "direction": [1, 0, 0], "feed": 5},
      {"op": "arc", "start": [0, 0, 0], "center": [1, 0, 0], "end": [2, 0, 0], "plane": "xz", "direction": "cw", "feed": 9},
      {"op": "table", "angle": -90, "feed": 10, "table": 2},
      {"op": "store-point", "high": -2147483648, "low": 2147483647, "index": 0}
    ]})",
                        "p.json");
  EXPECT_EQ(plan.number, u"O12");
  EXPECT_EQ(plan.name, u"Ä1");
  EXPECT_EQ(plan.comment, u"Ä1") << "the comment defaults to the name";
  EXPECT_EQ(plan.machine, 3);
  ASSERT_EQ(plan.steps.size(), 7u);
  const auto& move = std::get<MoveStep>(plan.steps[0]);
  EXPECT_FALSE(move.isProtected);
  EXPECT_EQ(move.to.z, 3.0);
  EXPECT_EQ(std::get<MeasureStep>(plan.steps[1]).MeasType(), 5) << "mode 1, axis 1";
  const auto& xy = std::get<MeasureStep>(plan.steps[2]);
  EXPECT_EQ(xy.MeasType(), 2);
  EXPECT_EQ(xy.prehit, 2.0);
  EXPECT_EQ(xy.retract, 3.0);
  EXPECT_EQ(std::get<MeasureStep>(plan.steps[3]).kind, MeasureKind::kEdge);
  EXPECT_EQ(std::get<ArcStep>(plan.steps[4]).PlaneDirection(), -2) << "clockwise in XZ";
  EXPECT_EQ(std::get<TableStep>(plan.steps[5]).table, 2);
  EXPECT_EQ(std::get<StorePointStep>(plan.steps[6]).high, INT32_MIN);
  EXPECT_EQ(std::get<StorePointStep>(plan.steps[6]).low, INT32_MAX);
}

TEST(Plan, MalformedPlansNameTheStepAndTheField) {
  const std::string program = R"("program": {"number": "O1", "name": "A"})";
  auto withSteps = [&](const std::string& steps) { return "{" + program + ", \"steps\": [" + steps + "]}"; };
  const struct {
    std::string json;
    std::string message;
  } cases[] = {
      {"[]", "p.json: expected a JSON object"},
      {R"({"program": {"number": "O1"}, "steps": []})", "p.json, program, field \"name\": is missing"},
      {R"({"program": {"number": 1, "name": "A"}, "steps": []})", "p.json, program, field \"number\": expected a text"},
      {"{" + program + R"(, "steps": [], "machines": 1})",
       "p.json, field \"machines\": is not a field of a plan; its fields are format, machine, program, tolerance, steps"},
      {"{" + program + R"(, "steps": [], "format": "other/2"})", "p.json, field \"format\": expected \"kolvane-plan/1\""},
      {"{" + program + R"(, "steps": [], "machine": 1.5})", "p.json, field \"machine\": expected an integer"},
      {withSteps("3"), "p.json: step 1: expected an object with an \"op\" field"},
      {withSteps(R"({"to": [0, 0, 0]})"), "p.json: step 1, field \"op\": is missing"},
      {withSteps(R"({"op": "move", "to": [0, 0, "1"], "feed": 1})"),
       "p.json: step 1 (\"move\"), field \"to\": expected an array of three numbers"},
      {withSteps(R"({"op": "move", "to": [0, 0, 0], "feed": "fast"})"),
       "p.json: step 1 (\"move\"), field \"feed\": expected a number"},
      {withSteps(R"({"op": "move", "to": [0, 0, 0], "feed": 1, "protected": 1})"),
       "p.json: step 1 (\"move\"), field \"protected\": expected true or false"},
      {withSteps(R"({"op": "comment", "text": "a"}, {"op": "measure", "kind": "spiral", "at": [0, 0, 0], "direction": [0, 0, 1], "feed": 1})"),
       "p.json: step 2 (\"measure\"), field \"kind\": expected one of \"point\", \"axis\", \"xy\", \"surface\", "
       "\"edge-surface\", \"edge\""},
      {withSteps(R"({"op": "measure", "kind": "axis", "at": [0, 0, 0], "direction": [0, 0, 1], "feed": 1})"),
       "p.json: step 1 (\"measure\"), field \"axis\": is missing"},
      {withSteps(R"({"op": "evaluate", "high": 2147483648, "low": 0})"),
       "p.json: step 1 (\"evaluate\"), field \"high\": is out of the range of a 32-bit integer"},
      {withSteps(R"({"op": "evaluate", "high": 1, "low": 0.5})"),
       "p.json: step 1 (\"evaluate\"), field \"low\": expected an integer"},
      {withSteps(R"({"op": "table", "angle": 1, "feed": 1, "table": 3})"),
       "p.json: step 1 (\"table\"), field \"table\": expected 1 or 2"},
      {withSteps(R"({"op": "arc", "start": [0, 0, 0], "center": [1, 0, 0], "end": [2, 0, 0], "feed": 1})"),
       "p.json: step 1 (\"arc\"), field \"direction\": is missing"},
      {withSteps(R"({"op": "measure", "kind": "point", "axis": "x", "at": [0, 0, 0], "direction": [1, 0, 0], "feed": 1})"),
       "p.json: step 1 (\"measure\"), field \"axis\": is only read with the kind \"axis\"; this step measures "
       "with the kind \"point\""},
      {withSteps(R"({"op": "move", "to": [0, 0, 1e999], "feed": 1})"),
       "p.json: not valid JSON: number overflow parsing '1e999'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      ParsePlan(c.json, "p.json");
      ADD_FAILURE() << "accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.status(), kExitBadPlan);
      EXPECT_EQ(std::string(f.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace kolvane::tools

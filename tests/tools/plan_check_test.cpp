// The plan check on its own: the lines of the steps in a program text (CR LF, CR
// and LF line ends, steps that write nothing), and measurements that belong to no
// measure step, that a measure step never got, or that probe elsewhere.
#include <gtest/gtest.h>

#include "tools/kolvane/plan_check.h"

namespace kolvane::tools {
namespace {

TEST(PlanCheck, StepsAreFoundByTheirLines) {
  // Step 3 writes nothing: its line is step 4's.
  const std::u16string text = u"O1\r\nG65P1\rG65P2\nG65P3\r\nM30\r\n";
  const StepLines lines = StepLines::FromOffsets(text, {4, 10, 16, 16, 23});
  EXPECT_EQ(lines.starts, (std::vector<size_t>{2, 3, 4, 4, 5}));
  EXPECT_EQ(lines.StepAt(1), -1) << "the header is no step";
  EXPECT_EQ(lines.StepAt(2), 0);
  EXPECT_EQ(lines.StepAt(3), 1);
  EXPECT_EQ(lines.StepAt(4), 3);
  EXPECT_EQ(lines.StepAt(5), -1) << "the end of the program is no step";
}

TEST(PlanCheck, MeasurementsAreCheckedAgainstTheirStep) {
  Plan plan;
  plan.steps = {MoveStep{{0, 0, 1}, 100, true}, MeasureStep{MeasureKind::kPoint, {0, 0, 0}, {0, 0, -1}},
                MeasureStep{MeasureKind::kPoint, {1, 0, 0}, {0, 0, -1}}};
  StepLines lines;
  lines.starts = {10, 11, 12, 13};
  simulation::Measurement inMove, asked, elsewhere;
  inMove.mainLine = 10;
  inMove.direction = {0, 0, -1};
  asked.mainLine = 11;
  asked.direction = {0, 0, -1};
  asked.nominal = simulation::Vec3{0, 0, 0.0004};  // within the reach
  elsewhere = asked;
  elsewhere.mainLine = 11;
  elsewhere.aim = {0.5, 0, 0};

  std::vector<PlanDeviation> found = CheckAgainstPlan(plan, lines, {inMove, asked}, true, false);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Describe(plan),
            "step 1 (\"move\"), line 10: the program measures here, and the step asks for no measurement");
  EXPECT_EQ(found[1].Describe(plan), "step 3 (\"measure\"), line 12: the program makes no measurement for this step");
  EXPECT_EQ(CheckAgainstPlan(plan, lines, {inMove, asked}, false, false).size(), 1u)
      << "after a stop, a step that never ran is no finding";

  found = CheckAgainstPlan(plan, lines, {elsewhere}, false, false);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].message,
            "the program probes towards X0.5000 Y0.0000 Z0.0000; the plan asks to touch X0.0000 Y0.0000 Z0.0000");
  EXPECT_TRUE(CheckAgainstPlan(plan, lines, {elsewhere}, false, true).size() == 1u) << "0.5 mm is beyond reach too";
}

}  // namespace
}  // namespace kolvane::tools

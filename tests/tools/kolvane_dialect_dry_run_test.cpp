// The dialects that express only some kinds of measurement, and the dry run of a
// dialect with a simulated control of its own: a plan a dialect cannot express is
// refused before any text is written, naming the step and the kinds the dialect
// has; the Okuma machine set up from its controller's proposals dry-runs its own
// bundled plan to its end and in tolerance, a changed part is measured as changed,
// and a swapped template is caught.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_runner.h"

namespace kolvane::tools::testing {
namespace {

using nlohmann::json;

void AddMachine(const TempDir& home, const std::string& id, const std::string& controller,
                const std::vector<std::string>& sets = {}) {
  std::vector<std::string> args = {"machines", "add", id, "--controller", controller, "--home", home.path()};
  for (const std::string& s : sets) args.insert(args.end(), {"--set", s});
  RunResult r = RunKolvane(args, home.path());
  ASSERT_EQ(r.status, 0) << r.err;
}

TEST(DialectMeasures, PlansADialectCannotExpressAreRefusedAtGeneration) {
  TempDir home;
  AddMachine(home, "5", "17");
  AddMachine(home, "6", "16");
  struct Case {
    const char* machine;
    const char* plan;
    const char* message;
  };
  const Case cases[] = {
      {"5", "bore.json",
       "bore.json: step 4 (\"measure\"), field \"kind\": machine 5 (Machine 5) writes programs in the dialect of "
       "COkuma (controller type 17), which measures only with the kinds \"axis\" and \"surface\"; this step asks for "
       "\"xy\""},
      {"5", "plane.json", "step 5 (\"measure\"), field \"kind\""},
      {"5", "rotary.json", "this step asks for \"point\""},
      {"6", "plane.json",
       "CTosnuc888 (controller type 16), which measures only with the kind \"axis\"; this step asks for \"point\""},
      {"6", "okuma-block.json", "step 24 (\"measure\"), field \"kind\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + " " + c.plan);
    RunResult r = RunKolvane({"program", ExamplePlan(c.plan), "--machine", c.machine, "--out", home / "out.nc",
                              "--home", home.path()},
                             home.path());
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(home / "out.nc"));
  }
  // The dry run refuses the same plan the same way, before anything runs.
  RunResult r = RunKolvane({"simulate", ExamplePlan("bore.json"), "--part", ExamplePlan("bore.part.json"), "--machine",
                            "5", "--home", home.path()},
                           home.path());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("this step asks for \"xy\""), std::string::npos) << r.err;
}

RunResult SimulateOkuma(const TempDir& home, const std::string& machine, const std::string& part) {
  return RunKolvane({"simulate", ExamplePlan("okuma-block.json"), "--part", part, "--machine", machine, "--json",
                     "--home", home.path()},
                    home.path());
}

TEST(OkumaDryRun, TheMachineFromProposalsRunsItsPlanInTolerance) {
  // On the serial device, in file mode (MD1:MEAS.DAT, closed and opened again
  // around each single-axis touch), and with the touched coordinate recomputed
  // from the skip position (NumProbingAxes not 0).
  const std::vector<std::vector<std::string>> setups = {
      {"--interface", "1"}, {"--interface", "16"}, {"--interface", "1", "--set", "NumProbingAxes=3"}};
  for (const std::vector<std::string>& setup : setups) {
    SCOPED_TRACE(setup.back());
    TempDir home;
    std::vector<std::string> args = {"machines", "add", "5", "--controller", "17", "--home", home.path()};
    args.insert(args.end(), setup.begin(), setup.end());
    RunResult add = RunKolvane(args, home.path());
    ASSERT_EQ(add.status, 0) << add.err;
    RunResult r = SimulateOkuma(home, "5", ExamplePlan("okuma-block.part.json"));
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const json report = json::parse(r.out);
    EXPECT_TRUE(report["finished"].get<bool>());
    EXPECT_TRUE(report["offPlan"].empty());
    EXPECT_TRUE(report["readBack"]["ended"].get<bool>());
    EXPECT_EQ(report["readBack"]["points"], 7);
    EXPECT_EQ(report["verdict"], "in tolerance");
    ASSERT_EQ(report["features"].size(), 1u);
    for (const json& p : report["features"][0]["points"]) {
      EXPECT_FALSE(p["nominal"].is_null());
      EXPECT_LE(std::abs(p["deviation"].get<double>()), 0.0006) << p.dump();
    }
  }
}

TEST(OkumaDryRun, AChangedPartIsMeasuredAsChanged) {
  TempDir home;
  AddMachine(home, "5", "17");
  std::string part = ReadFile(ExamplePlan("okuma-block.part.json"));
  const std::string offset = "\"offset\": [0.0005, -0.0003, 0.0004]";
  ASSERT_NE(part.find(offset), std::string::npos);
  part.replace(part.find(offset), offset.size(), "\"offset\": [0.004, -0.0003, 0.0004]");
  WriteFile(home / "moved.part.json", part);
  RunResult r = SimulateOkuma(home, "5", home / "moved.part.json");
  ASSERT_EQ(r.status, 9) << r.err << r.out;
  const json report = json::parse(r.out);
  const json& points = report["features"][0]["points"];
  // The X faces moved by 0.004: the two X touches say so, the others do not.
  EXPECT_NEAR(points[0]["measured"][0].get<double>(), 2.004, 1e-4);
  EXPECT_NEAR(points[1]["measured"][0].get<double>(), -1.996, 1e-4);
  EXPECT_EQ(points[0]["verdict"], "out of tolerance");
  EXPECT_EQ(points[2]["verdict"], "in tolerance");
}

TEST(OkumaDryRun, ASwappedTemplateIsCaught) {
  TempDir home;
  AddMachine(home, "5", "17", {"ReqMeasString=CALL O7007 PX=%Y PY=%X PZ=%Z PF=%F"});
  AddMachine(home, "6", "17", {"ReqMeasStringZ=CALL OO10 PMOD=3 PEI=-%z"});
  RunResult surface = SimulateOkuma(home, "5", ExamplePlan("okuma-block.part.json"));
  EXPECT_EQ(surface.status, 8) << surface.err;
  EXPECT_NE(surface.err.find("step 24 (\"measure\")"), std::string::npos) << surface.err;
  RunResult axis = SimulateOkuma(home, "6", ExamplePlan("okuma-block.part.json"));
  EXPECT_EQ(axis.status, 8) << axis.err;
  EXPECT_NE(axis.err.find("step 3 (\"measure\"), line 39: the program probes towards X-2.0000"), std::string::npos)
      << axis.err;
}

}  // namespace
}  // namespace kolvane::tools::testing

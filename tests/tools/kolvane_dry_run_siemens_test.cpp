// The dry run of Siemens 840D machines set up from their controllers' proposals:
// the simulated 840D control is chosen from the machine's dialect, runs the
// program to its end, reads the ORVWRITE records back in Siemens' form, and tells
// a changed part and a swapped template apart from a good run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_runner.h"

namespace kolvane::tools::testing {
namespace {

RunResult Simulate(const TempDir& home, const std::string& plan, const std::string& part, const std::string& machine) {
  return RunKolvane({"simulate", plan, "--part", part, "--machine", machine, "--home", home.path()}, home.path());
}

void AddSiemens(const TempDir& home, const std::string& id, const std::string& ct) {
  RunResult r = RunKolvane({"machines", "add", id, "--controller", ct, "--name", "Sie", "--home", home.path()}, home.path());
  ASSERT_EQ(r.status, 0) << r.err;
}

TEST(KolvaneDryRunSiemens, TheFixedCycleMachineMeasuresTheBoreInTolerance) {
  TempDir home;
  AddSiemens(home, "8", "8");  // CSiemensFile, macro family 4 (L9810, L9821, RENC)
  RunResult r = Simulate(home, ExamplePlan("bore.json"), ExamplePlan("bore.part.json"), "8");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("The program ran to its end"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("4 stored points, 1 evaluation"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the end of execution (records 3 and 9)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1.0010     0.0000    -0.5000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Verdict: in tolerance"), std::string::npos) << r.out;
}

TEST(KolvaneDryRunSiemens, AChangedPartIsMeasuredAsChanged) {
  TempDir home;
  AddSiemens(home, "8", "8");
  WriteFile(home / "wide.part.json", R"({"units": "inch", "stylus-radius": 0.0625, "features": [
    {"name": "block", "type": "box", "min": [-2, -2, -1], "max": [2, 2, 0]},
    {"name": "bore", "type": "bore", "from": [0, 0, -1.5], "to": [0, 0, 0], "diameter": 2.0, "tolerance": 0.002,
     "error": {"diameter": 2.01}}]})");
  RunResult r = Simulate(home, ExamplePlan("bore.json"), home / "wide.part.json", "8");
  EXPECT_EQ(r.status, 9) << r.out << r.err;
  EXPECT_NE(r.out.find("1.0050     0.0000    -0.5000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("out of tolerance (largest deviation 0.0050)"), std::string::npos) << r.out;
}

TEST(KolvaneDryRunSiemens, ASwappedTemplateIsCaught) {
  TempDir home;
  AddSiemens(home, "8", "8");
  RunResult r = RunKolvane({"machines", "set", "8", "ReqMeasStringXY", "R3=1 R24=%y R25=%x R26=%z\\r\\nL9821", "--home",
                            home.path()},
                           home.path());
  ASSERT_EQ(r.status, 0) << r.err;
  r = Simulate(home, ExamplePlan("bore.json"), ExamplePlan("bore.part.json"), "8");
  EXPECT_EQ(r.status, 8) << r.out << r.err;
  EXPECT_NE(r.out.find("Off the plan: step 4 (\"measure\")"), std::string::npos) << r.out;
}

TEST(KolvaneDryRunSiemens, TheProcedureMachinesMeasureTheFaceInTolerance) {
  // CSiemensEnet (CT 9, 10) and CSiemensFile on the network family write ORVMOVE and
  // ORVPROBE; the plan's prompt waits on ORV_VINT[0], VariablesBase + 10.
  TempDir home;
  WriteFile(home / "plane.json", R"({"tolerance": 0.003, "program": {"number": "O7002", "name": "TOP-FACE"},
    "steps": [{"op": "set-variable", "variable": 60, "value": 1},
              {"op": "prompt", "text": "CLEAN*THE*TOP*FACE", "high": 2, "low": 0},
              {"op": "wait-variable-zero", "variable": 60},
              {"op": "move", "to": [0.5, 0.5, 0.5], "feed": 100},
              {"op": "measure", "at": [0.5, 0.5, 0], "direction": [0, 0, -1], "feed": 10},
              {"op": "store-point", "high": 2, "low": 1, "index": 1},
              {"op": "evaluate", "high": 2, "low": 1}]})");
  for (const char* ct : {"9", "10"}) {
    SCOPED_TRACE(ct);
    AddSiemens(home, ct, ct);
    RunResult r = Simulate(home, home / "plane.json", ExamplePlan("plane.part.json"), ct);
    EXPECT_NE(r.out.find("The program ran to its end"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("1 stored point, 1 evaluation, 0 alignments, 1 prompt"), std::string::npos) << r.out;
    // The record holds the ball centre ($AA_MW); read back as the host reads it, on the face.
    EXPECT_NE(r.out.find("2      1      1     0.5000     0.5000     0.0014"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
}

}  // namespace
}  // namespace kolvane::tools::testing

namespace kolvane::tools::testing {
namespace {

TEST(KolvaneDryRunSiemens, AProgramFileRunsOnTheMachinesControl) {
  TempDir home;
  AddSiemens(home, "8", "8");
  RunResult r = RunKolvane({"program", ExamplePlan("bore.json"), "--machine", "8", "--home", home.path()}, home.path());
  ASSERT_EQ(r.status, 0) << r.err;
  WriteFile(home / "bore.mpf", r.out);
  r = RunKolvane({"simulate", "--nc", home / "bore.mpf", "--part", ExamplePlan("bore.part.json"), "--machine", "8",
                  "--records", home / "result.txt", "--home", home.path()},
                 home.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("4 stored points"), std::string::npos) << r.out;
  EXPECT_NE(ReadFile(home / "result.txt").find("10 8 1 1 1 1.000999"), std::string::npos) << ReadFile(home / "result.txt");

  // A jump the 840D cannot make: GOTOF to a label behind it.
  WriteFile(home / "back.mpf", "BACK:\nT1M06\nGOTOF BACK\nM30\n");
  r = RunKolvane({"simulate", "--nc", home / "back.mpf", "--part", ExamplePlan("bore.part.json"), "--machine", "8",
                  "--home", home.path()},
                 home.path());
  EXPECT_EQ(r.status, 7) << r.out << r.err;
  EXPECT_NE(r.err.find("line 3: alarm 14080 JUMP DESTINATION NOT FOUND: GOTOF BACK"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kolvane::tools::testing

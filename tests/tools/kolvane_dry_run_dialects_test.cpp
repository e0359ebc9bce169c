// The dry run of the dialects of the Custom Macro B family on machines set up from
// their controllers' proposals (`kolvane machines add ID --controller CT`): every
// bundled plan runs to its end in tolerance, a part made differently is measured
// as made, and a template with X and Y swapped is caught by the plan check.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_runner.h"

namespace kolvane::tools::testing {
namespace {

using nlohmann::json;

struct Dialect {
  const char* name;
  const char* controller;
  std::vector<std::string> settings;  // changed after the proposals
  const char* swapped;                // the point template with X and Y swapped
};

// The Mazak family proposes no probe size address (its probing macros hold their
// calibration), while the 2D support macro that its proposed XY template calls reads
// the tip radii from there: the bore plan needs the address set.
const Dialect kDialects[] = {
    {"Haas", "7", {}, "G65P9821J1.X%yY%xZ%zC1."},
    {"Mazak", "14", {"ProbeSizeAddress=501"}, "G65P7007X%yY%xZ%z"},
    {"Mazak Integrex", "15", {"ProbeSizeAddress=501"}, "G65P7007X%yY%xZ%z"},
};

void AddMachine(const TempDir& home, const std::string& id, const Dialect& d, std::vector<std::string> changes = {}) {
  RunResult r = RunKolvane({"machines", "add", id, "--controller", d.controller, "--home", home.path()}, home.path());
  ASSERT_EQ(r.status, 0) << r.err;
  changes.insert(changes.begin(), d.settings.begin(), d.settings.end());
  for (const std::string& change : changes) {
    const size_t eq = change.find('=');
    r = RunKolvane({"machines", "set", id, change.substr(0, eq), change.substr(eq + 1), "--home", home.path()},
                   home.path());
    ASSERT_EQ(r.status, 0) << r.err;
  }
}

RunResult Simulate(const TempDir& home, const std::string& plan, const std::string& part, const std::string& id) {
  return RunKolvane({"simulate", plan, "--part", part, "--machine", id, "--json", "--home", home.path()}, home.path());
}

TEST(KolvaneDryRunDialects, EveryBundledPlanRunsToItsEndInTolerance) {
  for (const Dialect& d : kDialects) {
    SCOPED_TRACE(d.name);
    TempDir home;
    AddMachine(home, "2", d);
    for (const char* name : {"bore", "plane", "rotary"}) {
      SCOPED_TRACE(name);
      RunResult r = Simulate(home, ExamplePlan(std::string(name) + ".json"),
                             ExamplePlan(std::string(name) + ".part.json"), "2");
      ASSERT_EQ(r.status, 0) << r.err << r.out;
      const json report = json::parse(r.out);
      EXPECT_TRUE(report["finished"].get<bool>());
      EXPECT_EQ(report["verdict"], "in tolerance");
      EXPECT_TRUE(report["offPlan"].empty()) << report["offPlan"];
      EXPECT_TRUE(report["readBack"]["ended"].get<bool>());
      ASSERT_EQ(report["features"].size(), 1u);
      EXPECT_EQ(report["features"][0]["verdict"], "in tolerance");
    }
  }
}

TEST(KolvaneDryRunDialects, APartMadeDifferentlyIsMeasuredAsMade) {
  for (const Dialect& d : kDialects) {
    SCOPED_TRACE(d.name);
    TempDir home;
    AddMachine(home, "2", d);
    // The bore 0.005 off in X and -0.004 in Y, and 0.010 too large.
    std::string part = ReadFile(ExamplePlan("bore.part.json"));
    const std::string error = R"("diameter": 2.0012, "offset": [0.0004, -0.0003, 0])";
    ASSERT_NE(part.find(error), std::string::npos);
    part.replace(part.find(error), error.size(), R"("diameter": 2.0100, "offset": [0.0050, -0.0040, 0])");
    WriteFile(home / "moved.part.json", part);
    RunResult r = Simulate(home, ExamplePlan("bore.json"), home / "moved.part.json", "2");
    EXPECT_EQ(r.status, 9) << r.err;
    const json report = json::parse(r.out);
    EXPECT_EQ(report["verdict"], "out of tolerance");
    const json& circle = report["features"][0]["circle"];
    EXPECT_NEAR(circle["centre"][0].get<double>(), 0.0050, 1e-4);
    EXPECT_NEAR(circle["centre"][1].get<double>(), -0.0040, 1e-4);
    EXPECT_NEAR(circle["diameter"].get<double>(), 2.0100, 2e-4);
  }
}

TEST(KolvaneDryRunDialects, ATemplateWithXAndYSwappedIsCaught) {
  for (const Dialect& d : kDialects) {
    SCOPED_TRACE(d.name);
    TempDir home;
    AddMachine(home, "3", d, {std::string("ReqMeasString=") + d.swapped});
    RunResult r = Simulate(home, ExamplePlan("plane.json"), ExamplePlan("plane.part.json"), "3");
    EXPECT_EQ(r.status, 8) << r.err << r.out;
    EXPECT_NE(r.err.find("kolvane: the program does not measure where the plan asks: step "), std::string::npos)
        << r.err;
  }
}

}  // namespace
}  // namespace kolvane::tools::testing

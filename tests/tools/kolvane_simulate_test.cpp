// `kolvane simulate` end to end: the bundled plans against their part files on a
// machine whose templates call the reference cycles, the points read back against
// the contact points that geometry gives, and the alarms and errors that name the
// line: a move template that drops a coordinate, a move through the part, a jump
// to a missing label.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "cli_runner.h"

namespace kolvane::tools::testing {
namespace {

using nlohmann::json;

constexpr double kStylus = 0.0625;  // of the bundled part files

std::string ExamplePart(const std::string& name) { return ExamplePlan(name); }

// The dry-run machine of docs/dry-run.md: the test machine with templates that
// give the reference cycles their coordinates.
void AddDryRunMachine(const TempDir& home, const std::string& id, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {"machines", "add", id, "--name", "DryRun", "--from", "1",
                                   "--set", "MoveString=G65P9810X%xY%yZ%zF%v",
                                   "--set", "MoveUnprotectedString=G01X%xY%yZ%zF%v",
                                   "--set", "ReqMeasString=G65P9821X%xY%yZ%zI%iJ%jK%kQ%pF%f",
                                   "--set", "ReqMeasStringZ=G65P9811X%z",
                                   "--home", home.path()};
  for (const std::string& m : more) args.insert(args.end() - 2, {"--set", m});
  RunResult r = RunKolvane(args, home.path());
  ASSERT_EQ(r.status, 0) << r.err;
}

struct Expected {
  int index;
  double x, y, z;
};

// The surface points of the bundled parts where the probe, coming the way the plan
// sends it, first touches them, reported as the ball centre plus the stylus radius
// along the probing direction.
std::vector<Expected> BorePoints() {
  // Bore diameter 2.0012 with its centre at X0.0004 Y-0.0003; the probe starts at
  // the drawn centre, at Z-0.5.
  const double r = 1.0006 - kStylus, cx = 0.0004, cy = -0.0003;
  const double alongX = std::sqrt(r * r - cy * cy), alongY = std::sqrt(r * r - cx * cx);
  return {{1, cx + alongX + kStylus, 0, -0.5},
          {2, 0, cy + alongY + kStylus, -0.5},
          {3, cx - alongX - kStylus, 0, -0.5},
          {4, 0, cy - alongY - kStylus, -0.5}};
}

std::vector<Expected> PlanePoints() {
  // The face through Z0.0015 with the normal (0.0002, 0, 1): Z = 0.0015 - 0.0002 X,
  // probed straight down (the stylus radius along -Z falls short of the tilted
  // normal by r (1 / cos - 1), less than 1e-9).
  auto z = [](double x) { return 0.0015 - 0.0002 * x; };
  return {{1, 0.5, 0.5, z(0.5)}, {2, 3.5, 0.5, z(3.5)}, {3, 2.0, 2.5, z(2.0)}};
}

std::vector<Expected> RotaryPoints() {
  // The hub's end face, its axis from X-1 tilted to (1, 0, 0.0005), 3 long, on
  // table A; probed in -X at Y0 Z0.5 with the table at 0, 90 and 270 degrees,
  // which puts the point at (Y, Z) = (0, 0.5), (0.5, 0) and (-0.5, 0) of the hub.
  const double n = std::sqrt(1 + 0.0005 * 0.0005), ax = 1 / n, az = 0.0005 / n;
  const double cx = -1 + 3 * ax, cz = 3 * az;
  auto face = [&](double z) { return cx - az * (z - cz) / ax; };
  return {{1, face(0.5), 0, 0.5}, {2, face(0.0), 0, 0.5}, {3, face(0.0), 0, 0.5}};
}

TEST(KolvaneSimulate, TheBundledPlansReportTheContactPoints) {
  TempDir home;
  AddDryRunMachine(home, "2");
  struct Case {
    const char* plan;
    const char* part;
    std::vector<Expected> points;
  } cases[] = {{"bore.json", "bore.part.json", BorePoints()},
               {"plane.json", "plane.part.json", PlanePoints()},
               {"rotary.json", "rotary.part.json", RotaryPoints()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    RunResult r = RunKolvane({"simulate", ExamplePlan(c.plan), "--part", ExamplePart(c.part), "--machine", "2", "--json",
                              "--records", home / "records.txt", "--home", home.path()},
                             home.path());
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    json report = json::parse(r.out);
    EXPECT_TRUE(report["finished"].get<bool>());
    EXPECT_TRUE(report["stop"].is_null());
    ASSERT_EQ(report["features"].size(), 1u);
    const json& points = report["features"][0]["points"];
    ASSERT_EQ(points.size(), c.points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      SCOPED_TRACE(i);
      const Expected& e = c.points[i];
      EXPECT_EQ(points[i]["index"].get<int>(), e.index);
      const json& m = points[i]["measured"];
      EXPECT_NEAR(m[0].get<double>(), e.x, 1e-4);
      EXPECT_NEAR(m[1].get<double>(), e.y, 1e-4);
      EXPECT_NEAR(m[2].get<double>(), e.z, 1e-4);
    }
    // What the program printed is kept: the records the points were read from.
    EXPECT_NE(ReadFile(home / "records.txt").find("\n3 2\n9 2\n"), std::string::npos);
  }
}

TEST(KolvaneSimulate, TheReportComparesWithThePartAsDrawn) {
  TempDir home;
  AddDryRunMachine(home, "2");
  RunResult r = RunKolvane({"simulate", ExamplePlan("bore.json"), "--part", ExamplePart("bore.part.json"), "--machine",
                            "2", "--preview", home / "bore.svg", "--home", home.path()},
                           home.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Dry run of O7001 BORE-2IN on machine 2 (DryRun), inch, part \"block with a 2 in bore\"\n"
            "The program ran to its end: 23 blocks, 5.9 s of moves and dwells; 8 lines printed, 8 records read back.\n"
            "Read back: 4 stored points, 1 evaluation, 0 alignments, 0 prompts; the end of execution (records 3 and 9).\n"
            "Note: line 24: the main program ends without M30 or M02\n"
            "\n"
            "\"bore\" (bore, diameter 2.0000): 4 points, tolerance 0.0020: in tolerance (largest deviation 0.0010)\n"
            "   high    low  index          X          Y          Z  nominal X  nominal Y  nominal Z  deviation\n"
            "      1      1      1     1.0010     0.0000    -0.5000     1.0000     0.0000    -0.5000     0.0010\n"
            "      1      1      2     0.0000     1.0003    -0.5000     0.0000     1.0000    -0.5000     0.0003\n"
            "      1      1      3    -1.0002     0.0000    -0.5000    -1.0000     0.0000    -0.5000     0.0002\n"
            "      1      1      4     0.0000    -1.0009    -0.5000     0.0000    -1.0000    -0.5000     0.0009\n"
            "  circle of 4 points: centre X0.0004 Y-0.0003 Z-0.5000, diameter 2.0012 (drawn: centre X0.0000 Y0.0000 "
            "Z-0.5000, diameter 2.0000; +0.0012)\n"
            "\n"
            "Verdict: in tolerance\n");
  // The picture: the measuring moves in red and a contact point per measurement.
  std::string svg = ReadFile(home / "bore.svg");
  size_t contacts = 0;
  for (size_t at = svg.find("fill=\"#d02020\""); at != std::string::npos; at = svg.find("fill=\"#d02020\"", at + 1))
    contacts += svg.compare(svg.rfind('<', at), 7, "<circle") == 0 ? 1 : 0;
  EXPECT_EQ(contacts, 2 * 4 + 1u) << "4 contacts in each view, and the legend's";
}

TEST(KolvaneSimulate, AlarmsAndErrorsNameTheLine) {
  TempDir home;
  AddDryRunMachine(home, "2");
  AddDryRunMachine(home, "3", {"MoveString=G65P9810X%xY%yF%v"});  // drops Z
  // The units check at the start, on a control that is set to millimetres while the
  // machine is an inch machine; its jump to the end finds no N9999.
  AddDryRunMachine(home, "4",
                   {"ProgramStartString=G65P9724\\r\\nIF[#129 LT 1.] GOTO 8888\\r\\nPOPEN\\r\\nDPRNT[6*4*95]\\r\\nPCLOS\\r\\n"
                    "GOTO 9999 (END PROGRAM, UNITS MISMATCH)\\r\\nN8888 (REST OF PROGRAM)\\r\\n"});
  WriteFile(home / "through.json", R"({"program": {"number": "O7009", "name": "THROUGH"}, "steps": [
      {"op": "move", "to": [0, 0, 1.0], "feed": 100},
      {"op": "move", "to": [3.0, 0, -0.5], "feed": 100}]})");
  std::string metric = ReadFile(ExamplePart("bore.part.json"));
  metric.replace(metric.find("\"inch\""), 6, "\"mm\"");
  WriteFile(home / "metric.json", metric);

  struct Case {
    const char* name;
    std::string plan, part, machine;
    const char* stderrText;
    const char* reported;  // a line of the report
  } cases[] = {
      {"a move template that drops Z", ExamplePlan("bore.json"), ExamplePart("bore.part.json"), "3",
       "kolvane: the dry run stopped at line 7: alarm 3091 MOVE WITHOUT Z: O9810 moves to X, Y and Z, and the call "
       "gives no Z: G65P9810X0.000000Y0.000000F100.00 (step 2 (\"move\"))\n",
       "Read back: 0 stored points, 0 evaluations, 0 alignments, 0 prompts; no end of execution (records 3 and 9 "
       "missing).\n"},
      {"a move through the part", home / "through.json", ExamplePart("bore.part.json"), "2",
       // It clears the bore's mouth and comes down onto the top face beyond it.
       "kolvane: the dry run stopped at line 7: alarm 3075 PATH OBSTRUCTED: the probe met \"block\" at X1.8750 "
       "Y0.0000 Z0.0625 on its way to X3.0000 Y0.0000 Z-0.5000 and stopped (collision): "
       "G65P9810X3.000000Y0.000000Z-0.500000F100.00 (step 2 (\"move\"))\n",
       "The program stopped: 6 blocks"},
      {"a jump to a missing label", ExamplePlan("bore.json"), home / "metric.json", "4",
       "kolvane: the dry run stopped at line 9: GOTO 9999: O7001 has no block N9999: GOTO 9999 (END PROGRAM, UNITS "
       "MISMATCH)\n",
       // What the host is told first: the units check's own record.
       "The program reported error 95 (the units do not match) on output line 2.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunKolvane({"simulate", c.plan, "--part", c.part, "--machine", c.machine, "--home", home.path()},
                             home.path());
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.err, c.stderrText);
    EXPECT_NE(r.out.find(c.reported), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace kolvane::tools::testing

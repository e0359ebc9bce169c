// `kolvane program` end to end: the built binary, a fresh settings home (so the
// library creates the default database with the test machine), the bundled plans,
// and the whole program text compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

#include "cli_runner.h"

namespace kolvane::tools::testing {
namespace {

// The test machine of a new settings file: inch, test channel (coordinates "%.6f",
// feeds "%.2f"), LF line ends, MachineID 1, the templates of the default database.
const char kBoreProgram[] =
    "O7001 (BORE D2.0 AT X0 Y0)\n"
    "POPEN\n"
    "DPRNT[1*1*I*0042004f00520045002d00320049004e]\n"
    "M06T1\n"
    "G65P9832\n"
    "(MEASURE THE BORE AT FOUR POINTS)\n"
    "G65P9810\n"
    "G65P9810\n"
    "G65P9821 X1.000000 Y0.000000 \n"
    "DPRNT[10*1*1*1*1*#124[54]*#125[54]*#126[54]*0.0*0.0]\n"
    "G65P9821 X0.000000 Y1.000000 \n"
    "DPRNT[10*1*1*1*2*#124[54]*#125[54]*#126[54]*0.0*0.0]\n"
    "G65P9821 X-1.000000 Y0.000000 \n"
    "DPRNT[10*1*1*1*3*#124[54]*#125[54]*#126[54]*0.0*0.0]\n"
    "G65P9821 X0.000000 Y-1.000000 \n"
    "DPRNT[10*1*1*1*4*#124[54]*#125[54]*#126[54]*0.0*0.0]\n"
    "G65P9810\n"
    "DPRNT[4*1*1*1]\n"
    "DPRNT[3*1]\n"
    "DPRNT[9*1]\n"
    "G4P1000\n"
    "PCLOS\n"
    "G65P9833\n"
    "\n";

const char kPlaneProgram[] =
    "O7002 (PLANE OF THE TOP FACE)\n"
    "POPEN\n"
    "DPRNT[1*1*I*0054004f0050002d0046004100430045]\n"
    "M06T1\n"
    "G65P9832\n"
    "#500 =   1.0000\n"
    "DPRNT[20*1*2*0*CLEAN*THE*TOP*FACE]\n"
    "N1\n"
    "G4P100\n"
    "IF[#500 GT 0] GOTO 1\n"
    "G65P9810\n"
    "G65P9821 X0.500000 Y0.500000 Z0.000000 \n"
    "DPRNT[10*1*2*1*1*#124[54]*#125[54]*#126[54]*0.0*0.0]\n"
    "G65P9810\n"
    "G65P9821 X3.500000 Y0.500000 Z0.000000 \n"
    "DPRNT[10*1*2*1*2*#124[54]*#125[54]*#126[54]*0.0*0.0]\n"
    "G65P9810\n"
    "G65P9821 X2.000000 Y2.500000 Z0.000000 \n"
    "DPRNT[10*1*2*1*3*#124[54]*#125[54]*#126[54]*0.0*0.0]\n"
    "DPRNT[4*1*2*1]\n"
    "DPRNT[3*1]\n"
    "DPRNT[9*1]\n"
    "G4P1000\n"
    "PCLOS\n"
    "G65P9833\n"
    "\n";

// Table 1 is A (TableAxis 0) without limits, so -90 degrees becomes 270; the X
// measurement prints x in place of %z.
const char kRotaryProgram[] =
    "O7003 (HUB FACES ON THE ROTARY TABLE)\n"
    "POPEN\n"
    "DPRNT[1*1*I*004800550042002d004f004e002d0041]\n"
    "M06T1\n"
    "G65P9832\n"
    "DPRNT[11*1*PROBE1*TIP1*#501[54]]\n"
    "G01A0.0000F20.0000\n"
    "G65P9810\n"
    "G65P9810\n"
    "G65P9821 X2.000000 Y0.000000 Z0.500000 \n"
    "DPRNT[10*1*3*1*1*#124[54]*#125[54]*#126[54]*0.0*0.0]\n"
    "G65P9810\n"
    "G01A90.0000F20.0000\n"
    "G65P9810\n"
    "G65P9821 X2.000000 Y0.000000 Z0.500000 \n"
    "DPRNT[10*1*3*1*2*#124[54]*#125[54]*#126[54]*0.0*0.0]\n"
    "G65P9810\n"
    "G01A270.0000F20.0000\n"
    "G65P9810\n"
    "G65P9821 X2.000000 Y0.000000 Z0.500000 \n"
    "DPRNT[10*1*3*1*3*#124[54]*#125[54]*#126[54]*0.0*0.0]\n"
    "G65P9810\n"
    "G17G03X0.00000Y3.00000I-3.00000J0.00000F50.0\n"
    "DPRNT[13*1*3*1]\n"
    "G01A0.0000F20.0000\n"
    "DPRNT[3*1]\n"
    "DPRNT[9*1]\n"
    "G4P1000\n"
    "PCLOS\n"
    "G65P9833\n"
    "\n";

TEST(KolvaneProgram, BundledPlansOnTheTestMachineOfANewSettingsFile) {
  const struct {
    const char* plan;
    const char* program;
  } cases[] = {{"bore.json", kBoreProgram}, {"plane.json", kPlaneProgram}, {"rotary.json", kRotaryProgram}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    TempDir home;
    RunResult r = RunKolvane({"program", ExamplePlan(c.plan), "--home", home.path()}, home.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.program);
    EXPECT_EQ(r.err, "kolvane: created " + Native(home / "CncMachineData/CncSettings.dat") + " with the test machine (id 1)\n");
    EXPECT_TRUE(std::filesystem::exists(home / "CncMachineData/CncSettings.dat"));
  }
}

TEST(KolvaneProgram, FollowsTheMachineDefinitionChangedWithMachinesCommands) {
  TempDir home;
  RunResult add = RunKolvane({"machines", "add", "2", "--name", "Mill2", "--from", "1", "--set",
                              "MoveString=G65P9810X%xY%yZ%zF%vC1.", "--set", "Units=1", "--set", "InterfaceType=16",
                              "--set", "LineTerminater=1", "--set", "ProgramStartString=G90G17", "--home", home.path()},
                             home.path());
  ASSERT_EQ(add.status, 0) << add.err;
  ASSERT_EQ(RunKolvane({"machines", "set", "2", "ReqMeasStringXY", "G65P9821X%xY%y\\r\\n", "--home", home.path()},
                       home.path())
                .status,
            0);

  // Millimetre formats, CR LF line ends, machine id 2 in every record, the start
  // text (given without a line end) on a line of its own.
  RunResult r = RunKolvane({"program", ExamplePlan("bore.json"), "--machine", "2", "--home", home.path()}, home.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "O7001 (BORE D2.0 AT X0 Y0)\r\n"
            "POPEN\r\n"
            "DPRNT[1*2*M*0042004f00520045002d00320049004e]\r\n"
            "G90G17\r\n"
            "M06T1\r\n"
            "G65P9832\r\n"
            "(MEASURE THE BORE AT FOUR POINTS)\r\n"
            "G65P9810X0.000Y0.000Z1.000F100.0C1.\r\n"
            "G65P9810X0.000Y0.000Z-0.500F50.0C1.\r\n"
            "G65P9821X1.000Y0.000\r\n"
            "DPRNT[10*2*1*1*1*#124[54]*#125[54]*#126[54]*0.0*0.0]\r\n"
            "G65P9821X0.000Y1.000\r\n"
            "DPRNT[10*2*1*1*2*#124[54]*#125[54]*#126[54]*0.0*0.0]\r\n"
            "G65P9821X-1.000Y0.000\r\n"
            "DPRNT[10*2*1*1*3*#124[54]*#125[54]*#126[54]*0.0*0.0]\r\n"
            "G65P9821X0.000Y-1.000\r\n"
            "DPRNT[10*2*1*1*4*#124[54]*#125[54]*#126[54]*0.0*0.0]\r\n"
            "G65P9810X0.000Y0.000Z1.000F100.0C1.\r\n"
            "DPRNT[4*2*1*1]\r\n"
            "DPRNT[3*2]\r\n"
            "DPRNT[9*2]\r\n"
            "G4P1000\r\n"
            "PCLOS\r\n"
            "G65P9833\r\n"
            "\r\n");
}

TEST(KolvaneProgram, TheOtherStepsOnAMillimetreMachine) {
  TempDir home;
  RunResult add = RunKolvane({"machines", "add", "2", "--from", "1", "--set", "Units=1", "--set", "InterfaceType=16",
                              "--set", "Table2Axis=1", "--set", "UnlockTable2=M12", "--set", "LockTable2=M13",
                              "--set", "MinVLimit=-180", "--set", "MaxVLimit=180", "--set",
                              "MoveUnprotectedString=G01X%xY%yZ%zF%0f", "--set",
                              "ReqMeasString=G65P9821X%xY%yZ%zI%iJ%jK%kP%p\\r\\n", "--home", home.path()},
                             home.path());
  ASSERT_EQ(add.status, 0) << add.err;
  WriteFile(home / "plan.json", R"({"machine": 2, "program": {"number": "O7010", "name": "ELEVENCHARS"}, "steps": [
      {"op": "move", "to": [1, -2.5, 30], "feed": 99.9, "protected": false},
      {"op": "measure", "kind": "surface", "at": [1, 2, 3], "direction": [0, 3, 4], "feed": 10, "prehit": 0.5},
      {"op": "increment-variable", "variable": 500},
      {"op": "table", "table": 2, "angle": 270, "feed": 20},
      {"op": "arc", "plane": "yz", "direction": "cw", "start": [0, 0, 0], "center": [0, 5, 0], "end": [0, 10, 0], "feed": 200}]})");
  RunResult r = RunKolvane({"program", home / "plan.json", "--home", home.path()}, home.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // An 11-character name makes a 50-character record 1, printed in two pieces; the
  // unprotected move truncates its feed; the direction is normalised; table 2 is
  // B with its own clamp texts and limits (270 becomes -90); the YZ arc writes Z
  // before Y.
  EXPECT_EQ(r.out,
            "O7010 (ELEVENCHARS)\n"
            "POPEN\n"
            "DPRNT[97*2*1*2*M*0045004c004500560045004e004300480041005200]\n"
            "DPRNT[98*2*53]\n"
            "M06T1\n"
            "G65P9832\n"
            "G01X1.000Y-2.500Z30.000F99\n"
            "G65P9821X1.000Y2.000Z3.000I0.00000J0.60000K0.80000P0.500\n"
            "#500 = #500 + 1.0\n"
            "M12\n"
            "G01B-90.0000F20.0000\n"
            "M13\n"
            "G19G02Z0.00000Y10.00000K0.00000J5.00000F200.0\n"
            "DPRNT[3*2]\n"
            "DPRNT[9*2]\n"
            "G4P1000\n"
            "PCLOS\n"
            "G65P9833\n"
            "\n");
}

TEST(KolvaneProgram, WristAndEdgeStepsReachTheirOperations) {
  TempDir home;
  for (std::vector<std::string> set : {std::vector<std::string>{"NumberJoints", "2"}, {"WristUnlock1", "M10"},
                                       {"WristLock1", "M11"}, {"ProgramEndString", "M30"}}) {
    RunResult r = RunKolvane({"machines", "set", "1", set[0], set[1], "--home", home.path()}, home.path());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  WriteFile(home / "plan.json", R"({"program": {"number": "O9", "name": "E"}, "steps": [
      {"op": "wrist", "a": 45, "b": -30},
      {"op": "measure", "kind": "edge-surface", "at": [1, 2, 3], "direction": [0, 0, -2], "feed": 5},
      {"op": "measure", "kind": "edge", "at": [1, 2, 3], "direction": [0, 3, 0], "feed": 5},
      {"op": "store-point", "high": 1, "low": 2, "index": 3}]})");
  RunResult r = RunKolvane({"program", home / "plan.json", "--home", home.path()}, home.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // Joint 1 (A) moves to b, joint 2 (B) to a, at the rotary feed; empty unlock and
  // lock texts of joint 2 stay as empty lines. The edge templates count from
  // MacroBase 7000 and take the direction as it is given.
  EXPECT_EQ(r.out,
            "O9 (E)\n"
            "POPEN\n"
            "DPRNT[1*1*I*0045]\n"
            "M06T1\n"
            "G65P9832\n"
            "M10\n"
            "G01A-30.0000F100\n"
            "M11\n"
            "\n"
            "G01B45.0000F100\n"
            "\n"
            "G65P7040X1.000000Y2.000000Z3.000000I0.00000J0.00000K-2.00000\n"
            "G65P7041X1.000000Y2.000000Z3.000000I0.00000J3.00000K0.00000\n"
            "DPRNT[10*1*1*2*3*#124[54]*#125[54]*#126[54]*0.0*0.0]\n"
            "DPRNT[3*1]\n"
            "DPRNT[9*1]\n"
            "G4P1000\n"
            "PCLOS\n"
            "G65P9833\n"
            "\n"
            "M30\n");
}

TEST(KolvaneProgram, WritesTheProgramAndThePreviewToFiles) {
  TempDir home;
  std::filesystem::create_directory(home / "out");
  RunResult r = RunKolvane({"program", ExamplePlan("bore.json"), "--home", home.path(), "--out", home / "out/bore.nc",
                            "--preview", home / "out/bore.svg"},
                           home.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(home / "out/bore.nc"), kBoreProgram);
  std::string svg = ReadFile(home / "out/bore.svg");
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ")) << svg.substr(0, 80);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  size_t points = 0;
  for (size_t at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1)) ++points;
  EXPECT_EQ(points, 2u * 4u + 1u);  // four points in each view, one in the legend
}

// A mistyped directory is an error, not a directory made on the way.
TEST(KolvaneProgram, AnOutputFileInAMissingDirectoryIsAFileError) {
  TempDir home;
  ASSERT_EQ(RunKolvane({"machines", "list", "--home", home.path()}, home.path()).status, 0);
  for (std::string option : {"--out", "--preview"}) {
    SCOPED_TRACE(option);
    const std::string path = home / "missing/dir/bore.x";
    RunResult r = RunKolvane({"program", ExamplePlan("bore.json"), "--home", home.path(), option, path}, home.path());
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err, "kolvane: cannot write the " + std::string(option == "--out" ? "program" : "preview") + " to " +
                         path + ": the directory " + (home / "missing/dir") + " does not exist\n");
    EXPECT_FALSE(std::filesystem::exists(home / "missing"));
  }
}

TEST(KolvaneProgram, ReportsBadInputWithItsPlaceAndTheDocumentedStatus) {
  static const char kDirectory[] = "(the home directory itself)";
  const struct {
    const char* name;
    const char* plan;  // nullptr: the bundled bore plan
    std::vector<std::string> extra;
    int status;
    std::string err;  // "PLAN" stands for the plan's path, "SETTINGS" for the settings file
  } cases[] = {
      {"unknown machine", nullptr, {"--machine", "7"}, 4,
       "kolvane: GetControllerById(7) failed with E_FAIL (0x80004005)\n"
       "  hint: no machine with id 7 in SETTINGS (ids there: 1); "
       "'kolvane machines list' shows them\n"},
      {"not JSON", "{\"program\": ", {}, 3,
       "kolvane: PLAN: not valid JSON: parse error at line 1, column 13: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal\n"},
      {"no steps", R"({"program": {"number": "O1", "name": "A"}})", {}, 3,
       "kolvane: PLAN, field \"steps\": is missing\n"},
      {"short point",
       R"({"program": {"number": "O1", "name": "A"}, "steps": [{"op": "comment", "text": "A"},
          {"op": "measure", "at": [1, 2], "direction": [1, 0, 0], "feed": 5}]})",
       {}, 3, "kolvane: PLAN: step 2 (\"measure\"), field \"at\": expected an array of three numbers\n"},
      {"misspelt field", R"({"program": {"number": "O1", "name": "A"}, "steps": [{"op": "move", "to": [0, 0, 0], "feeed": 5}]})",
       {}, 3,
       "kolvane: PLAN: step 1 (\"move\"), field \"feeed\": is not a field of a \"move\" step; its fields are op, "
       "to, feed, protected\n"},
      {"unknown op", R"({"program": {"number": "O1", "name": "A"}, "steps": [{"op": "drill"}]})", {}, 3,
       "kolvane: PLAN: step 1, field \"op\": \"drill\" is not a step; the steps are move, measure, arc, table, "
       "wrist, store-point, evaluate, align, prompt, set-variable, increment-variable, wait-variable-zero, "
       "comment, probe-radius\n"},
      {"missing plan file", "", {}, 5, "kolvane: cannot read the plan PLAN\n"},
      {"plan is a directory", kDirectory, {}, 5, "kolvane: cannot read the plan PLAN: it is a directory\n"},
      {"number too large", R"({"program": {"number": "O1", "name": "A"}, "steps": [{"op": "move", "to": [0, 0, 1e999], "feed": 5}]})",
       {}, 3, "kolvane: PLAN: not valid JSON: number overflow parsing '1e999'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    std::string plan = c.plan == nullptr ? ExamplePlan("bore.json") : c.plan == kDirectory ? home.path() : home / "plan.json";
    if (c.plan != nullptr && *c.plan != '\0') WriteFile(plan, c.plan);
    std::vector<std::string> args = {"program", plan, "--home", home.path(), "--out", home / "program.nc"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    RunResult r = RunKolvane(args, home.path());
    std::string expected = c.err;
    for (auto [token, value] : {std::pair<std::string, std::string>{"PLAN", plan}, {"SETTINGS", Native(home / "CncMachineData/CncSettings.dat")}})
      for (size_t at = expected.find(token); at != std::string::npos; at = expected.find(token, at + value.size()))
        expected.replace(at, token.size(), value);
    EXPECT_EQ(r.status, c.status);
    std::string err = r.err;
    if (err.starts_with("kolvane: created ")) err = err.substr(err.find('\n') + 1);
    EXPECT_EQ(err, expected);
    EXPECT_FALSE(std::filesystem::exists(home / "program.nc")) << "no program is written when the run fails";
  }
}

TEST(KolvaneProgram, AFailingGenerationNamesTheStepTheOperationAndTheLimits) {
  TempDir home;
  for (std::vector<std::string> set : {std::vector<std::string>{"MinWLimit", "-10"}, {"MaxWLimit", "10"}}) {
    RunResult r = RunKolvane({"machines", "set", "1", set[0], set[1], "--home", home.path()}, home.path());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  WriteFile(home / "plan.json", R"({"program": {"number": "O1", "name": "A"},
      "steps": [{"op": "table", "angle": 5, "feed": 5}, {"op": "table", "angle": 20, "feed": 5}]})");
  RunResult r = RunKolvane({"program", home / "plan.json", "--home", home.path()}, home.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "kolvane: step 2 (\"table\"): MoveTable(20, 5) failed with E_FAIL (0x80004005)\n"
            "  hint: the angle cannot be brought within the rotary table's limits (MinWLimit/MaxWLimit for table 1, "
            "MinVLimit/MaxVLimit for table 2); check the plan's angle and the machine's limits\n");
}

TEST(KolvaneProgram, APlanIsReadStepByStepWhateverTheOrderOfItsFields) {
  // The steps before the program and the machine: the streamed program is the one
  // the whole plan gives (--preview reads the plan whole), to standard output and to
  // a file alike; a fault of a later step leaves no program behind.
  TempDir home;
  WriteFile(home / "plan.json", R"({"steps": [{"op": "comment", "text": "FIRST"},
      {"op": "move", "to": [1, 2, 3], "feed": 100}, {"op": "store-point", "high": 2, "low": 1, "index": 1}],
      "machine": 1, "program": {"number": "O9", "name": "ORDER"}})");
  RunResult streamed = RunKolvane({"program", home / "plan.json", "--home", home.path()}, home.path());
  ASSERT_EQ(streamed.status, 0) << streamed.err;
  RunResult whole =
      RunKolvane({"program", home / "plan.json", "--preview", home / "p.svg", "--home", home.path()}, home.path());
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(streamed.out, whole.out);
  EXPECT_TRUE(streamed.out.starts_with("O9 (ORDER)\n")) << streamed.out;
  EXPECT_NE(streamed.out.find("(FIRST)"), std::string::npos) << streamed.out;
  ASSERT_EQ(RunKolvane({"program", home / "plan.json", "--out", home / "o.nc", "--home", home.path()}, home.path())
                .status,
            0);
  EXPECT_EQ(ReadFile(home / "o.nc"), streamed.out);

  WriteFile(home / "bad.json", R"({"program": {"number": "O9", "name": "ORDER"}, "steps": [
      {"op": "comment", "text": "FIRST"}, {"op": "move", "to": [1, 2], "feed": 100}]})");
  RunResult bad = RunKolvane({"program", home / "bad.json", "--out", home / "bad.nc", "--home", home.path()}, home.path());
  EXPECT_EQ(bad.status, 3);
  EXPECT_NE(bad.err.find("step 2 (\"move\"), field \"to\""), std::string::npos) << bad.err;
  EXPECT_FALSE(std::filesystem::exists(home / "bad.nc"));
  for (const auto& entry : std::filesystem::directory_iterator(home.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(KolvaneProgram, TheHelpOfACommandNamesTheToolAndTheHomeOption) {
  TempDir home;
  RunResult r = RunKolvane({"program", "--help"}, home.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("Write the part program of a measurement plan\nUsage: kolvane program [OPTIONS] plan\n"))
      << r.out;
  EXPECT_NE(r.out.find("--preview FILE.svg"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("Every command also takes --home DIR (see kolvane --help).\n")) << r.out;
}

TEST(KolvaneProgram, ACommandLineWithoutAPlanIsAUsageError) {
  TempDir home;
  RunResult r = RunKolvane({"program", "--home", home.path()}, home.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("plan is required"), std::string::npos) << r.err;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The README's first example is what tools/run-example.sh shows: the machine set up
// in a new home, then the program of the bore plan, its middle left out ("...").
TEST(KolvaneProgram, TheReadmeExampleIsWhatTheToolPrints) {
  const std::string readme = ReadFile(std::string(KOLVANE_SOURCE_DIR) + "/README.md");
  const size_t intro = readme.find("The first sets up machine 2");
  ASSERT_NE(intro, std::string::npos);
  const size_t start = readme.find("```\n", intro) + 4;
  const std::string block = readme.substr(start, readme.find("```", start) - start);
  // The temporary home of the example stands for the test's own.
  const std::vector<std::string> shown =
      Lines(std::regex_replace(block, std::regex("/tmp/kolvane-home\\.[A-Za-z0-9]+"), "HOME"));

  TempDir home;
  RunResult add = RunKolvane({"machines", "add", "2", "--controller", "0", "--name", "Mill", "--home", home.path()},
                             home.path());
  ASSERT_EQ(add.status, 0) << add.err;
  RunResult program = RunKolvane({"program", ExamplePlan("bore.json"), "--machine", "2", "--home", home.path()},
                                 home.path());
  ASSERT_EQ(program.status, 0) << program.err;
  std::string printed = add.err + add.out + program.out;
  for (size_t at; (at = printed.find(Native(home.path()))) != std::string::npos;) printed.replace(at, home.path().size(), "HOME");
  std::replace(printed.begin(), printed.end(), '\\', '/');  // the paths as the README writes them
  const std::vector<std::string> lines = Lines(printed);

  const auto gap = std::find(shown.begin(), shown.end(), "...");
  ASSERT_NE(gap, shown.end()) << block;
  const std::vector<std::string> head(shown.begin(), gap), tail(gap + 1, shown.end());
  ASSERT_GE(lines.size(), head.size() + tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(tail.size()), lines.end()), tail);
}

TEST(KolvaneProgram, TheToolSaysItsVersion) {
  TempDir home;
  RunResult r = RunKolvane({"--version"}, home.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "kolvane 1.0\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace kolvane::tools::testing

// `kolvane results` end to end: the bundled plane plan is written with `kolvane
// program`, its DPRNT statements are printed as a FANUC control prints them with
// the points it measured, and the tool reads that capture back as a table, JSON and
// CSV, from a file and from standard input; then the failures and their statuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "cli_runner.h"
#include "tests/results/control_printers.h"

namespace kolvane::tools::testing {
namespace {

using results::testing::FanucNumbers;
using results::testing::PrintDprnt;
using results::testing::Values;

// What the control prints when it runs the plane program: the three points of the
// top face measured 1.2, -0.8 and 0.3 thousandths off the nominal Z.
std::string PlaneRunCapture(const std::string& program) {
  const Values points[] = {{{"#124", 0.5}, {"#125", 0.5}, {"#126", 0.0012}},
                           {{"#124", 3.5}, {"#125", 0.5}, {"#126", -0.0008}},
                           {{"#124", 2.0}, {"#125", 2.5}, {"#126", 0.0003}}};
  std::string capture = "\x12";  // DC2: the port opens
  size_t point = 0;
  std::istringstream lines(program);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("DPRNT[10*", 0) == 0)
      capture += PrintDprnt(line, points[point++], FanucNumbers::kBlankPadded);
    else
      capture += PrintDprnt(line, {});
  }
  return capture + "\x14";  // DC4: the port closes
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class KolvaneResults : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult program = RunKolvane({"program", ExamplePlan("plane.json"), "--home", home.path()}, home.path());
    ASSERT_EQ(program.status, 0) << program.err;
    WriteFile(capture, PlaneRunCapture(program.out));
  }
  TempDir home;
  const std::string capture = home / "port.txt";
};

constexpr const char* kPlaneTable = R"(fanuc: 8 records, 0 lines that are not records

Stored points
LINE  MACHINE  HIGH  LOW  INDEX  X    Y    Z        TABLE 1  TABLE 2
3     1        2     1    1      0.5  0.5  0.0012   0        0
4     1        2     1    2      3.5  0.5  -0.0008  0        0
5     1        2     1    3      2    2.5  0.0003   0        0

Other records
LINE  MACHINE  CODE  RECORD            VALUES
1     1        1     program name      "TOP-FACE" (inch)
2     1        20    prompt            high 2, low 0, "CLEAN THE TOP FACE"
6     1        4     evaluation        high 2, low 1
7     1        3     end of execution
8     1        9     end of execution
)";

TEST_F(KolvaneResults, TheTableOfAPlaneRun) {
  RunResult r = RunKolvane({"results", capture}, home.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPlaneTable);
  EXPECT_EQ(r.err, "");
}

TEST_F(KolvaneResults, StandardInputReadsTheSameCapture) {
  RunResult r = RunKolvaneWithInput({"results", "-"}, home.path(), capture);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPlaneTable);
}

TEST_F(KolvaneResults, JsonCarriesEveryRecordWithFullPrecision) {
  WriteFile(home / "precise.txt", "10 1 2 1 4 0.1234567890123 -1234.56789 1.5EX-05 90. 0.0\r\n% noise\r\n");
  RunResult r = RunKolvane({"results", "--json", home / "precise.txt"}, home.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["points"][0], nlohmann::json::parse(R"({"line": 1, "machine": 1, "high": 2, "low": 1, "index": 4,
      "x": 0.1234567890123, "y": -1234.56789, "z": 1.5e-05, "table1": 90.0, "table2": 0.0})"));
  EXPECT_EQ(j["points"][0]["x"].get<double>(), 0.1234567890123);
  EXPECT_EQ(j["otherLines"], nlohmann::json::parse(R"([{"line": 2, "text": "% noise"}])"));

  RunResult plane = RunKolvane({"results", "--json", capture}, home.path());
  ASSERT_EQ(plane.status, 0) << plane.err;
  const nlohmann::json run = nlohmann::json::parse(plane.out);
  EXPECT_EQ(run["dialect"], "fanuc");
  EXPECT_EQ(run["records"], 8);
  EXPECT_EQ(run["programs"], nlohmann::json::parse(R"([{"line": 1, "machine": 1, "units": "inch", "name": "TOP-FACE"}])"));
  EXPECT_EQ(run["points"].size(), 3u);
  EXPECT_EQ(run["points"][1]["z"].get<double>(), -0.0008);
  EXPECT_EQ(run["evaluations"], nlohmann::json::parse(R"([{"line": 6, "machine": 1, "high": 2, "low": 1}])"));
  EXPECT_EQ(run["events"][1], nlohmann::json::parse(R"({"line": 8, "machine": 1, "code": 9, "meaning": "end of execution"})"));
  EXPECT_EQ(run["malformed"], nlohmann::json::array());
}

TEST_F(KolvaneResults, CsvHasOneRowPerRecord) {
  RunResult r = RunKolvane({"results", "--csv", capture}, home.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "line,machine,code,record,high,low,index,x,y,z,table1,table2,units,name,probe,tip,radius,x_offset,y_offset,"
            "length,number,text\n"
            "1,1,1,program name,,,,,,,,,inch,TOP-FACE,,,,,,,,\n"
            "2,1,20,prompt,2,0,,,,,,,,,,,,,,,,CLEAN THE TOP FACE\n"
            "3,1,10,stored point,2,1,1,0.5,0.5,0.0012,0,0,,,,,,,,,,\n"
            "4,1,10,stored point,2,1,2,3.5,0.5,-0.0008,0,0,,,,,,,,,,\n"
            "5,1,10,stored point,2,1,3,2,2.5,0.0003,0,0,,,,,,,,,,\n"
            "6,1,4,evaluation,2,1,,,,,,,,,,,,,,,,\n"
            "7,1,3,end of execution,,,,,,,,,,,,,,,,,,\n"
            "8,1,9,end of execution,,,,,,,,,,,,,,,,,,\n");
  WriteFile(home / "texts.txt", "20 1 1 2 \"QUOTED\", AND SO\r\n6 1 95\r\n");
  RunResult texts = RunKolvane({"results", "--csv", home / "texts.txt"}, home.path());
  EXPECT_EQ(texts.out.substr(texts.out.find('\n') + 1),
            "1,1,20,prompt,1,2,,,,,,,,,,,,,,,,\"\"\"QUOTED\"\", AND SO\"\n"
            "2,1,6,error,,,,,,,,,,,,,,,,,95,units mismatch\n");
}

TEST_F(KolvaneResults, MalformedRecordsAreListedAndEndWithStatusThree) {
  WriteFile(home / "damaged.txt", "4 1 2 1\r\n10 1 2 1 1 0.5 0.5 0..5 0.0 0.0\r\n97 1 1 1 I 0041\r\n");
  RunResult r = RunKolvane({"results", home / "damaged.txt"}, home.path());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, R"(fanuc: 1 record, 0 lines that are not records, 2 malformed records

Other records
LINE  MACHINE  CODE  RECORD      VALUES
1     1        4     evaluation  high 2, low 1
)");
  EXPECT_EQ(r.err, R"(kolvane: line 2, field "z": the field cannot be read from "0..5" as a number
  10 1 2 1 1 0.5 0.5 0..5 0.0 0.0
kolvane: line 3, field "piece 98": the long record that starts here ends without its last piece (code 98) after 1 piece
  1 1 I 0041
kolvane: 2 records cannot be read (listed above); everything else was read
)");
}

TEST_F(KolvaneResults, TheMachineChoosesTheDialectAndFiltersTheRecords) {
  ASSERT_EQ(RunKolvane({"machines", "add", "3", "--from", "1", "--set", "ControllerType=17", "--home", home.path()},
                       home.path())
                .status,
            0);
  // An Okuma capture: PUT,1 between the values, the name in 8-digit pieces.
  WriteFile(home / "okuma.txt",
            "97 3 1 3 M \r\n98 3 00410042\r\n10 3 7 9 1    12.5000,   -3.2500,    0.5000,0.0,0.0\r\n"
            "4 1 2 1\r\n");
  RunResult r = RunKolvane({"results", "--machine", "3", home / "okuma.txt", "--home", home.path()}, home.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, R"(okuma (machine 3): 2 records, 1 record of other machines, 0 lines that are not records

Stored points
LINE  MACHINE  HIGH  LOW  INDEX  X     Y      Z    TABLE 1  TABLE 2
3     3        7     9    1      12.5  -3.25  0.5  0        0

Other records
LINE  MACHINE  CODE  RECORD        VALUES
1     3        1     program name  "AB" (mm)
)");

  // The named dialect wins, and then the settings are not read.
  RunResult named = RunKolvane({"results", "--machine", "3", "--dialect", "fanuc", home / "okuma.txt"}, home.path());
  EXPECT_EQ(named.status, 3) << "the FANUC form has no commas between values: " << named.out;
}

TEST_F(KolvaneResults, ManyMalformedRecordsAreSummarisedAfterTheFirstTen) {
  std::string damaged;
  for (int i = 0; i < 25; ++i) damaged += "10 1 2 1 1 0.5 0.5 " + std::string(5000, 'x') + " 0.0 0.0\r\n";
  damaged += "4 1 2 1\r\n";
  WriteFile(home / "damaged.txt", damaged);
  RunResult r = RunKolvane({"results", home / "damaged.txt"}, home.path());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "fanuc: 1 record, 0 lines that are not records, 25 malformed records");
  EXPECT_EQ(Count(r.err, "kolvane: line "), 10u) << r.err;
  EXPECT_LT(r.err.size(), 10 * 400u) << "each message quotes an excerpt";
  EXPECT_TRUE(r.err.ends_with("kolvane: ... and 15 more malformed records (--json lists them all)\n"
                              "kolvane: 25 records cannot be read (the first 10 listed above); everything else was "
                              "read\n"))
      << r.err;
  RunResult json = RunKolvane({"results", "--json", home / "damaged.txt"}, home.path());
  EXPECT_EQ(nlohmann::json::parse(json.out)["malformed"].size(), 25u);
}

TEST_F(KolvaneResults, ControlCharactersNeverReachTheTerminalRaw) {
  // A tab and a C1 control (U+009B, a terminal's CSI) in a line that is not a record
  // and in a prompt; the JSON carries them escaped as JSON escapes them.
  WriteFile(home / "controls.txt", "G4\tP1\xc2\x9b" "2J\r\n20 1 1 2 A\tB\xc2\x9b" "C\r\n");
  RunResult r = RunKolvane({"results", home / "controls.txt"}, home.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find('\t'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("G4\\x09P1\\u009B2J"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"A\\tB\\u009BC\""), std::string::npos) << r.out;
  RunResult json = RunKolvane({"results", "--json", home / "controls.txt"}, home.path());
  EXPECT_EQ(nlohmann::json::parse(json.out)["prompts"][0]["text"], "A\tB\xc2\x9b" "C");
}

TEST_F(KolvaneResults, NotesSayWhatTheReaderChanged) {
  WriteFile(home / "notes.txt", "20 1 1 2 \xdc" "BER\r\n10 1 2 1 1 12345678901234567890 0 0 0 0\r\n");
  RunResult r = RunKolvane({"results", "--csv", home / "notes.txt"}, home.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "kolvane: note: line 1: the line is not UTF-8; its bytes were read as Latin-1 characters\n"
            "kolvane: note: line 2: field \"x\": the number has more digits than a double keeps; it was read as "
            "12345678901234567168\n");
  RunResult json = RunKolvane({"results", "--json", home / "notes.txt"}, home.path());
  EXPECT_EQ(nlohmann::json::parse(json.out)["notes"].size(), 2u);
}

TEST_F(KolvaneResults, AMachineFilterThatLeavesNothingSaysSo) {
  WriteFile(home / "sie.txt", "4 3 1 2\r\n10 3 1 2 1 1 2 3 0 0\r\n");
  RunResult r = RunKolvane({"results", home / "sie.txt", "--machine", "27", "--dialect", "siemens"}, home.path());
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err,
            "kolvane: no record carries MachineID 27: all 2 records are of other machines (--machine keeps only the "
            "records of that machine; --dialect alone reads them all)\n");
  EXPECT_EQ(RunKolvane({"results", home / "sie.txt", "--dialect", "siemens"}, home.path()).status, 0);
}

TEST_F(KolvaneResults, FailuresEndWithTheToolsStatuses) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  ASSERT_EQ(RunKolvane({"machines", "add", "4", "--from", "1", "--set", "ControllerType=1", "--set",
                        "InterfaceType=2", "--home", home.path()},
                       home.path())
                .status,
            0);
  const Case cases[] = {
      {{"results", home / "missing.txt"}, 5, "kolvane: cannot read " + home / "missing.txt" + ": there is no such file\n"},
      {{"results", home.path()}, 5, "kolvane: cannot read " + home.path() + "\n"},
      {{"results", "--dialect", "fanuk", capture}, 2,
       "kolvane: --dialect fanuk is not a dialect; the dialects are fanuc, haas, mazak, mazak-integrex, heidenhain, "
       "okuma, siemens, acramatic2100, acramatic2100-network, acramatic950, tosnuc888, scripted, fanuc-ethernet\n"},
      {{"results", "--machine", "9", capture, "--home", home.path()}, 4, ""},
      {{"results", "--machine", "4", capture, "--home", home.path()}, 2,
       "kolvane: fanuc-ethernet (machine 4): FANUC Ethernet and SNK controllers: the records are handed over in "
       "macro variables through FOCAS, not printed; to read a capture in a printed form, name the form with "
       "--dialect\n"},
  };
  for (const Case& c : cases) {
    RunResult r = RunKolvane(c.args, home.path());
    EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(RunKolvane({"results", "--json", "--csv", capture}, home.path()).status, 2);
  EXPECT_EQ(RunKolvane({"results"}, home.path()).status, 2);
}

}  // namespace
}  // namespace kolvane::tools::testing

// CScripted on the real Tcl interpreter: every operation's procedure and argument
// words, the numeric answers, attach and its failures, the fixed circular move.
#include "dialects/scripted.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/bstr.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "tests/scripting/tcl_test_support.h"

namespace kolvane::dialects {
namespace {

using machines::AddressOf;
using machines::MachineDefinition;
using platform::Bstr;
using platform::UserMessageCapture;
using namespace scripting::testing;

// Any procedure the script does not define answers "<name>|<word>|<word>..." and
// remembers that in lastCall; with "reply" set it answers reply instead, with
// "fail" set it raises an error.
constexpr const char* kControllerScript =
    "proc unknown {name args} {\n"
    "  set ::lastCall [join [linsert $args 0 $name] |]\n"
    "  if {[info exists ::fail]} { error \"asked to fail\" }\n"
    "  if {[info exists ::reply]} { return $::reply }\n"
    "  return $::lastCall\n"
    "}\n";

class ScriptedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    nc_ = dir_.path() / "prog" / "NcControllers";
    WriteTclLibrary(nc_);
    WriteText(nc_ / "Scripted" / "ScriptedHeader.tcl", kTclxHeader);
    WriteText(nc_ / "Scripted" / "Scripted_Mill_2.tcl", kControllerScript);
    // The last separator written the Windows way: it is read as "/".
    record_.ProgramDir = dir_.path().u16string() + u"\\prog";
    record_.MachineName = u"Mill_2";
    record_.MachineID = 42;
    record_.Units = 1;
    record_.MacroType = 4;
    record_.MacroStart = 1000;
    record_.NumProbingAxes = 3;
    record_.DisableProbeString = u"M5 (probe off)";
    record_.ProgramEndString = u"M30";
    record_.LoadProbeString = u"T12 M6";
    record_.EnableProbeString = u"M19";
    record_.ProgramStartString = u"G90 G80";
  }
  void Attach() { ASSERT_EQ(scripted_.SetMachineDef(AddressOf(&record_)), S_OK); }
  void Reply(const char* text) { scripted_.Session().Interpreter().SetVar("reply", text); }
  void NoReply() { scripted_.Session().Interpreter().Eval("unset -nocomplain reply fail"); }
  std::string LastCall() {
    const char* call = scripted_.Session().Interpreter().GetVar("lastCall");
    return call ? call : "";
  }

  TempDir dir_;
  std::filesystem::path nc_;
  MachineDefinition record_;
  CScripted scripted_{&record_};
};

TEST_F(ScriptedTest, AttachFindsTheScriptsAndSetsTheFamily) {
  KOLVANE_NEEDS_TCL();
  Attach();
  EXPECT_EQ(scripted_.FamilyName(), u"Mill_2");
  EXPECT_EQ(record_.MacroType, 64);  // the only family a scripted controller supports
  LONG value = 0;
  EXPECT_EQ(scripted_.get_MacroTypes(&value), S_OK);
  EXPECT_EQ(value, 64);
  EXPECT_EQ(scripted_.get_ProbingAxes(&value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(std::string(scripted_.Session().Interpreter().GetVar("tcl_library")),
            TclShownPath(dir_.path().string() + "/prog/NcControllers/"));
  EXPECT_EQ(scripted_.MakeProbingMacros(u"7000", u"600", u"/x/", u"", u"", u""), E_NOTIMPL);
}

TEST_F(ScriptedTest, TextOperationsCallTheirProcedures) {
  KOLVANE_NEEDS_TCL();
  Attach();
  struct Case {
    const char* expected;  // the procedure name and the words it received
    std::function<HRESULT(CScripted&, BSTR*)> op;
  };
  const Case cases[] = {
      {"DefaultPlaneYz", [](CScripted& c, BSTR* o) { return c.DefaultPlaneYZ(o); }},
      {"DefaultPlaneXz", [](CScripted& c, BSTR* o) { return c.DefaultPlaneXZ(o); }},
      {"DefaultPlaneXy", [](CScripted& c, BSTR* o) { return c.DefaultPlaneXY(o); }},
      {"DefaultEndProgram|M5 (probe off)|M30", [](CScripted& c, BSTR* o) { return c.DefaultEndProgram(o); }},
      {"DefaultExecuteEnd|3|9|42", [](CScripted& c, BSTR* o) { return c.DefaultExecuteEnd(o); }},
      {"DefaultMeasurePointBcTp", [](CScripted& c, BSTR* o) { return c.DefaultMeasurePointBCTP(o); }},
      {"DefaultMeasurePointBcTpXy|64|1002", [](CScripted& c, BSTR* o) { return c.DefaultMeasurePointBCTPXY(o); }},
      {"DefaultMeasurePointBcTpZ|64|1001", [](CScripted& c, BSTR* o) { return c.DefaultMeasurePointBCTPZ(o); }},
      {"DefaultMoveRotary|B", [](CScripted& c, BSTR* o) { return c.DefaultMoveRotary(1, o); }},
      {"DefaultMoveRotary|", [](CScripted& c, BSTR* o) { return c.DefaultMoveRotary(5, o); }},
      {"DefaultProgId|O1234 part", [](CScripted& c, BSTR* o) { return c.DefaultProgId(u"O1234 part", o); }},
      {"DefaultProgramSetup", [](CScripted& c, BSTR* o) { return c.DefaultProgramSetup(o); }},
      {"DefaultLoadProbe|12", [](CScripted& c, BSTR* o) { return c.DefaultLoadProbe(12, o); }},
      {"DefaultToolOffset|5|1|0|2", [](CScripted& c, BSTR* o) { return c.DefaultToolOffset(5, 1, 0, 2, o); }},
      {"DefaultDisableProbe", [](CScripted& c, BSTR* o) { return c.DefaultDisableProbe(o); }},
      {"DefaultEnableProbe", [](CScripted& c, BSTR* o) { return c.DefaultEnableProbe(o); }},
      {"DefaultInchMmTest|42|9724|129|1|8888|9999", [](CScripted& c, BSTR* o) { return c.DefaultInchMMTest(o); }},
      {"DefaultWorkOffsetString", [](CScripted& c, BSTR* o) { return c.DefaultWorkOffsetString(o); }},
      {"DefaultWorkOffsetName|G54.1|P12", [](CScripted& c, BSTR* o) { return c.DefaultWorkOffsetName(u"G54.1 P12", o); }},
      {"DefaultProtectedBCMove", [](CScripted& c, BSTR* o) { return c.DefaultProtectedBCMoveXYZ(o); }},
      {"DefaultWorkOffset|7|42", [](CScripted& c, BSTR* o) { return c.DefaultWorkOffset(o); }},
      {"DefaultUnprotectedMove", [](CScripted& c, BSTR* o) { return c.DefaultUnprotectedBCMoveXYZ(o); }},
      {"DefaultCwCircularBcMove", [](CScripted& c, BSTR* o) { return c.DefaultCWCircularBCMoveXYZ(o); }},
      {"DefaultCcwCircularBcMove", [](CScripted& c, BSTR* o) { return c.DefaultCCWCircularBCMoveXYZ(o); }},
      {"DefaultInterfaceConnection|8", [](CScripted& c, BSTR* o) { return c.DefaultInterfaceConnection(o); }},
      {"DefaultProgramFinish", [](CScripted& c, BSTR* o) { return c.DefaultProgramFinish(o); }},
      {"ProgramHeader|O100|FIRST ARTICLE|100|600|7000",
       [](CScripted& c, BSTR* o) { return c.ProgramHeader(u"O100", u"  FIRST ARTICLE ", o); }},
      {"ProgramHeader|O100|ORVANT NC PROGRAM|100|600|7000",
       [](CScripted& c, BSTR* o) { return c.ProgramHeader(u"O100", u"   ", o); }},
      {"ProgramHeader|O100|FIRST ARTICLE|100|600|7000",
       [](CScripted& c, BSTR* o) { return c.ProgramHeader(u"O100", u"\t FIRST ARTICLE\t", o); }},
      {"ProgramHeader|O100|ORVANT NC PROGRAM|100|600|7000",
       [](CScripted& c, BSTR* o) { return c.ProgramHeader(u"O100", u" \t ", o); }},
      {"ProgramName|1|42|M|Part 7", [](CScripted& c, BSTR* o) { return c.ProgramName(u"Part 7", o); }},
      {"ProgramNumber|9010", [](CScripted& c, BSTR* o) { return c.ProgramNumber(9010, o); }},
      {"Evaluate|4|42|3|-1", [](CScripted& c, BSTR* o) { return c.Evaluate(3, -1, o); }},
      {"AlignmentId|13|42|5|6", [](CScripted& c, BSTR* o) { return c.AlignmentID(5, 6, o); }},
      {"ProbeRadiusId|11|42|a.prb|tip 2|501|5|4",
       [](CScripted& c, BSTR* o) { return c.ProbeRadiusID(u"a.prb", u"tip 2", o); }},
      {"Comment|check bore", [](CScripted& c, BSTR* o) { return c.Comment(u"check bore", o); }},
      {"OutputStoredPointBc|10|42|7|8|2|5|4|0|0", [](CScripted& c, BSTR* o) { return c.OutputStoredPointBC(7, 8, 2, o); }},
      {"MoveWrist|10.000000|-20.500000|A|B|0|||||100.000000",
       [](CScripted& c, BSTR* o) { return c.MoveWrist(10, -20.5, o); }},
      {"SetLocalVariable|101|2.250000", [](CScripted& c, BSTR* o) { return c.SetLocalVariable(101, 2.25, o); }},
      {"IncrLocalVariable|101", [](CScripted& c, BSTR* o) { return c.IncrLocalVariable(101, o); }},
      {"WaitLocalVariableZero|101|1", [](CScripted& c, BSTR* o) { return c.WaitLocalVariableZero(101, o); }},
      {"WaitLocalVariableZero|102|2", [](CScripted& c, BSTR* o) { return c.WaitLocalVariableZero(102, o); }},
      {"MoveTo|1.000000|2.000000|3.000000|500.000000|1",
       [](CScripted& c, BSTR* o) { return c.MoveTo(1, 2, 3, 500, 7, o); }},
      {"MoveTo|-1.000000|0.000000|0.500000|10.000000|0",
       [](CScripted& c, BSTR* o) { return c.MoveTo(-1, 0, 0.5, 10, 0, o); }},
      {"Measure|1.000000|2.000000|3.000000|0.000000|0.000000|-1.000000|50.000000|2.000000|4.000000|3|1",
       [](CScripted& c, BSTR* o) { return c.Measure(1, 2, 3, 0, 0, -1, 50, 2, 4, 3, o); }},
      {"PromptTraceField|20|42|1|2|Load part", [](CScripted& c, BSTR* o) { return c.PromptTraceField(u"Load part", 1, 2, o); }},
      {"GetLoadProbeString|T12 M6", [](CScripted& c, BSTR* o) { return c.get_LoadProbeString(o); }},
      {"GetProgramStartString|G90 G80", [](CScripted& c, BSTR* o) { return c.get_ProgramStartString(o); }},
      {"GetEnableProbeString|M19", [](CScripted& c, BSTR* o) { return c.get_EnableProbeString(o); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Bstr out;
    EXPECT_EQ(c.op(scripted_, out.out()), S_OK);
    EXPECT_EQ(out.str(), platform::Widen(c.expected));
  }
  // The utility-macro flag travels with Measure.
  scripted_.IncludeUtilMacros(0);
  Bstr out;
  EXPECT_EQ(scripted_.Measure(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, out.out()), S_OK);
  EXPECT_EQ(out.str(), u"Measure|0.000000|0.000000|0.000000|0.000000|0.000000|0.000000|0.000000|0.000000|0.000000|1|0");
}

// The command text itself, as the failure message shows it: plain text in braces,
// numbers and letters bare, the argument-less call ending in one space.
TEST_F(ScriptedTest, CommandTextReadsAsItsFormat) {
  KOLVANE_NEEDS_TCL();
  record_.UnlockTable = u"M11";
  record_.LockTable = u"M10";
  record_.TableAxis = 2;
  Attach();
  scripted_.Session().Interpreter().SetVar("fail", "1");
  struct Case {
    const char* command;
    std::function<HRESULT(CScripted&, BSTR*)> op;
  };
  const Case cases[] = {
      {"tclx DefaultPlaneXy ", [](CScripted& c, BSTR* o) { return c.DefaultPlaneXY(o); }},
      {"tclx DefaultEndProgram {M5 (probe off)} {M30}", [](CScripted& c, BSTR* o) { return c.DefaultEndProgram(o); }},
      {"tclx DefaultInchMmTest 42 9724 129 1 8888 9999\n",
       [](CScripted& c, BSTR* o) { return c.DefaultInchMMTest(o); }},
      {"tclx DefaultWorkOffsetName G54.1 P12",
       [](CScripted& c, BSTR* o) { return c.DefaultWorkOffsetName(u"G54.1 P12", o); }},
      {"tclx ProgramHeader {O100} {ORVANT NC PROGRAM} 100 {600} {7000}",
       [](CScripted& c, BSTR* o) { return c.ProgramHeader(u"O100", u"", o); }},
      {"tclx ProgramName 1 42 M {Part 7}", [](CScripted& c, BSTR* o) { return c.ProgramName(u"Part 7", o); }},
      {"tclx MoveTable 90.000000 {M11} {M10} C 20.000000",
       [](CScripted& c, BSTR* o) { return c.MoveTable(90, 20, o); }},
      {"tclx MoveWrist 1.000000 2.000000 {A} {B} 0 {} {} {} {} 100.000000",
       [](CScripted& c, BSTR* o) { return c.MoveWrist(1, 2, o); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    UserMessageCapture messages;
    Bstr out;
    EXPECT_EQ(c.op(scripted_, out.out()), E_FAIL);
    EXPECT_EQ(out.str(), u"Tcl Script Error");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              u"TCL Command Failed: " + platform::Widen(c.command) + u" Error: asked to fail");
  }
}

TEST_F(ScriptedTest, NumericAnswers) {
  KOLVANE_NEEDS_TCL();
  Attach();
  struct Case {
    const char* call;   // expected procedure and words
    const char* reply;  // the procedure's answer
    HRESULT hr;
    std::vector<double> values;  // the outputs, or what they keep on failure
    std::function<HRESULT(CScripted&, std::vector<double>&)> op;
  };
  auto three = [](HRESULT (CScripted::*f)(UINT*, UINT*, UINT*)) {
    return [f](CScripted& c, std::vector<double>& v) {
      UINT a = 77, b = 77, d = 77;
      HRESULT hr = (c.*f)(&a, &b, &d);
      v = {double(a), double(b), double(d)};
      return hr;
    };
  };
  auto units = [](CScripted& c, std::vector<double>& v) {
    UINT macro = 77, address = 77;
    double expected = 77;
    HRESULT hr = c.DefaultUnits(1, &macro, &expected, &address);
    v = {double(macro), expected, double(address)};
    return hr;
  };
  auto range = [](CScripted& c, std::vector<double>& v) {
    LONG low = 77, high = 77;
    HRESULT hr = c.DefaultVariablesAddressRange(&low, &high);
    v = {double(low), double(high)};
    return hr;
  };
  auto compensation = [](CScripted& c, std::vector<double>& v) {
    UINT a = 77, b = 77, d = 77, e = 77;
    HRESULT hr = c.DefaultToolCompensationAddress(2, &a, &b, &d, &e);
    v = {double(a), double(b), double(d), double(e)};
    return hr;
  };
  auto precision = [](CScripted& c, std::vector<double>& v) {
    UINT left = 77, right = 77;
    HRESULT hr = c.DefaultPrecision(&left, &right);
    v = {double(left), double(right)};
    return hr;
  };
  auto radius = [](CScripted& c, std::vector<double>& v) {
    INT value = 77;
    HRESULT hr = c.DefaultProbeRadiusAddress(&value);
    v = {double(value)};
    return hr;
  };
  auto offsets = [](CScripted& c, std::vector<double>& v) {
    LONG w[6] = {77, 77, 77, 77, 77, 77};
    HRESULT hr = c.WorkOffsetAddresses(u"G54.1  P12", &w[0], &w[1], &w[2], &w[3], &w[4], &w[5]);
    v.assign(w, w + 6);
    return hr;
  };
  auto drop = [](CScripted& c, std::vector<double>& v) {
    LONG value = 77;
    HRESULT hr = c.DropIsNeeded(&value);
    v = {double(value)};
    return hr;
  };
  auto into = [](CScripted& c, std::vector<double>& v) {
    LONG value = 77;
    HRESULT hr = c.MeasureIntoPartNeeded(&value);
    v = {double(value)};
    return hr;
  };
  auto point = [](CScripted& c, std::vector<double>& v) {
    INT value = 77;
    HRESULT hr = c.PointReturnType(&value);
    v = {double(value)};
    return hr;
  };
  const Case cases[] = {
      {"DefaultMeasurementAddress", "5061 5062 5063", S_OK, {5061, 5062, 5063},
       three(&CScripted::DefaultMeasurementAddress)},
      {"DefaultMeasurementAddress", "5061 5062", E_FAIL, {77, 77, 77}, three(&CScripted::DefaultMeasurementAddress)},
      {"DefaultUnits|1", "9724 25.4 129", S_OK, {9724, 25.4, 129}, units},
      {"DefaultUnits|1", "9724", E_FAIL, {77, 77, 77}, units},
      {"DefaultVariablesAddressRange", "100 199", S_OK, {100, 199}, range},
      {"DefaultVariablesAddressRange", "x", E_FAIL, {77, 77}, range},
      {"DefaultToolCompensationAddress|2", "2001 2201 2401 2601", S_OK, {2001, 2201, 2401, 2601}, compensation},
      {"DefaultToolCompensationAddress|2", "1 2 3", E_FAIL, {77, 77, 77, 77}, compensation},
      {"DefaultPrecision", "5 4", S_OK, {5, 4}, precision},
      {"DefaultProbeRadiusAddress", "501", S_OK, {501}, radius},
      {"DefaultProbeRadiusAddress", "", E_FAIL, {77}, radius},
      {"WorkOffsetAddresses|G54.1|P12", "7001 7002 7003 7004 7005 7006", S_OK, {7001, 7002, 7003, 7004, 7005, 7006},
       offsets},
      {"WorkOffsetAddresses|G54.1|P12", "7001 7002 7003 7004 7005", E_FAIL, {77, 77, 77, 77, 77, 77}, offsets},
      {"DropIsNeeded|3|64", "2 more", S_OK, {1}, drop},
      {"DropIsNeeded|3|64", "0", S_OK, {0}, drop},
      {"DropIsNeeded|3|64", "none", S_OK, {0}, drop},
      {"MeasureIntoPartNeeded|3|64", "-5", S_OK, {1}, into},
      {"PointReturnType|3|64", "  -3abc", S_OK, {-3}, point},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " <- " + c.reply);
    Reply(c.reply);
    std::vector<double> values;
    EXPECT_EQ(c.op(scripted_, values), c.hr);
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(LastCall(), c.call);
  }
}

TEST_F(ScriptedTest, FailedCallKeepsThePreviousAnswer) {
  KOLVANE_NEEDS_TCL();
  Attach();
  Reply("1");
  LONG value = 0;
  ASSERT_EQ(scripted_.DropIsNeeded(&value), S_OK);
  scripted_.Session().Interpreter().SetVar("fail", "1");

  UserMessageCapture messages;
  value = 77;
  EXPECT_EQ(scripted_.DropIsNeeded(&value), E_FAIL);
  EXPECT_EQ(value, 1);  // read from the answer of the previous call
  INT type = 77;
  EXPECT_EQ(scripted_.PointReturnType(&type), E_FAIL);
  EXPECT_EQ(type, 1);
  UINT left = 77, right = 77;
  EXPECT_EQ(scripted_.DefaultPrecision(&left, &right), E_FAIL);
  EXPECT_EQ(left, 77u);
  Bstr out;
  EXPECT_EQ(scripted_.MoveTo(1, 2, 3, 500, 7, out.out()), E_FAIL);
  EXPECT_EQ(out.str(), u"Tcl Script Error");
  ASSERT_EQ(messages.messages().size(), 4u);
  EXPECT_EQ(messages.messages()[3].text,
            u"TCL Command Failed: tclx MoveTo 1.000000 2.000000 3.000000 500.000000 1 Error: asked to fail");
}

TEST_F(ScriptedTest, TableMovesNormaliseFirst) {
  KOLVANE_NEEDS_TCL();
  record_.UnlockTable = u"M11";
  record_.LockTable = u"M10";
  record_.UnlockTable2 = u"M69";
  record_.LockTable2 = u"M68";
  record_.TableAxis = 1;
  record_.Table2Axis = 2;
  Attach();
  struct Case {
    double a;
    int t;  // -1: MoveTable
    const char* expected;
  };
  const Case cases[] = {
      {-90, -1, "MoveTable|270.000000|M11|M10|B|20.000000"},
      {-90, 0, "MoveTable|270.000000|M11|M10|B|20.000000"},
      {45, 1, "MoveTable|45.000000|M69|M68|C|20.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Bstr out;
    EXPECT_EQ(c.t < 0 ? scripted_.MoveTable(c.a, 20, out.out()) : scripted_.MoveTables(c.a, 20, c.t, out.out()), S_OK);
    EXPECT_EQ(out.str(), platform::Widen(c.expected));
  }
  // Outside the table's limits: E_FAIL, the script is not called.
  record_.MinWLimit = -10;
  record_.MaxWLimit = 10;
  const std::string before = LastCall();
  Bstr out;
  EXPECT_EQ(scripted_.MoveTable(20, 5, out.out()), E_FAIL);
  EXPECT_EQ(LastCall(), before);
  // A table axis outside 0 to 2 passes an empty word for the letter.
  record_.TableAxis = 7;
  EXPECT_EQ(scripted_.MoveTable(5, 5, out.out()), S_OK);
  EXPECT_EQ(out.str(), u"MoveTable|5.000000|M11|M10||5.000000");
}

TEST_F(ScriptedTest, CircularMoveNeedsNoScript) {
  struct Case {
    LONG plndir;
    const char16_t* text;  // nullptr: no text
  };
  const Case cases[] = {
      {-3, u"G17G02 10.00000 0.00000 5.00000 0.00000 100.0 \r\n"},
      {3, u"G17G03 10.00000 0.00000 5.00000 0.00000 100.0 \r\n"},
      {2, u"G18G03 10.00000 3.00000 5.00000 1.00000 100.0 \r\n"},
      {-1, u"G19G02 3.00000 0.00000 1.00000 0.00000 100.0 \r\n"},
      {0, nullptr},
      {4, nullptr},
  };
  double start[3] = {0, 0, 0}, center[3] = {5, 0, 1}, end[3] = {10, 0, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plndir);
    BSTR out = nullptr;
    EXPECT_EQ(scripted_.CircularMove(3, start, center, end, c.plndir, 100, &out), S_OK);  // no record, no Tcl
    if (c.text == nullptr) {
      EXPECT_EQ(out, nullptr);
    } else {
      EXPECT_EQ(platform::BstrView(out), c.text);
    }
    SysFreeString(out);
  }
}

TEST_F(ScriptedTest, HostileTextArrivesUnchanged) {
  KOLVANE_NEEDS_TCL();
  Attach();
  const std::string marker = (dir_.path() / "pwned").string();
  const std::u16string run = u"[exec touch " + std::filesystem::path(marker).u16string() + u"]";
  Bstr out;
  EXPECT_EQ(scripted_.Comment(u"} " + run + u" {", out.out()), S_OK);
  EXPECT_EQ(out.str(), u"Comment|} " + run + u" {");
  EXPECT_EQ(scripted_.PromptTraceField(u"$env(HOME) " + run, 1, 2, out.out()), S_OK);
  EXPECT_EQ(out.str(), u"PromptTraceField|20|42|1|2|$env(HOME) " + run);
  EXPECT_EQ(scripted_.DefaultWorkOffsetName(u"G54;" + run, out.out()), S_OK);
  EXPECT_EQ(out.str(), u"DefaultWorkOffsetName|G54;[exec|touch|" + std::filesystem::path(marker).u16string() + u"]");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// The support-macro numbers passed to the scripts count from MacroStart; one past
// the 32-bit numbers refuses the call before the script runs.
TEST_F(ScriptedTest, SupportMacroNumbersBeyondTheNumbersAreRefused) {
  KOLVANE_NEEDS_TCL();
  record_.MacroStart = INT32_MAX - 1;
  Attach();
  Bstr out;
  EXPECT_EQ(scripted_.DefaultMeasurePointBCTPZ(out.out()), S_OK);
  EXPECT_EQ(out.str(), u"DefaultMeasurePointBcTpZ|64|2147483647");
  const std::string before = LastCall();
  EXPECT_EQ(scripted_.DefaultMeasurePointBCTPXY(out.out()), E_FAIL);
  record_.MacroStart = INT32_MAX;
  EXPECT_EQ(scripted_.DefaultMeasurePointBCTPZ(out.out()), E_FAIL);
  EXPECT_EQ(LastCall(), before);
}

TEST_F(ScriptedTest, OutputAndRecordChecks) {
  // Before attach: operations that read the record answer E_POINTER.
  CScripted unattached(nullptr);
  Bstr out;
  EXPECT_EQ(unattached.DefaultExecuteEnd(out.out()), E_POINTER);
  EXPECT_EQ(unattached.ProgramHeader(u"O1", u"c", out.out()), E_POINTER);
  LONG flag = 0;
  EXPECT_EQ(unattached.DropIsNeeded(&flag), E_POINTER);
  // Without an interpreter a call fails quietly.
  EXPECT_EQ(unattached.MoveTo(1, 2, 3, 4, 0, out.out()), E_FAIL);

  KOLVANE_NEEDS_TCL();
  Attach();
  EXPECT_EQ(scripted_.DefaultPlaneXY(nullptr), E_POINTER);
  EXPECT_EQ(scripted_.MoveTo(1, 2, 3, 4, 0, nullptr), E_POINTER);
  EXPECT_EQ(scripted_.DefaultMeasurementAddress(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(scripted_.DropIsNeeded(nullptr), E_POINTER);
  EXPECT_EQ(scripted_.DefaultInterfaceConnection(nullptr), E_FAIL);
  EXPECT_EQ(scripted_.DefaultPrecision(nullptr, nullptr), E_FAIL);
  EXPECT_EQ(scripted_.PromptTraceField(u"p", 1, 2, nullptr), E_FAIL);

  // Line ends keep the base behaviour: LineTerminater 2 keeps CR only.
  record_.LineTerminater = 2;
  EXPECT_EQ(scripted_.UpdateLineTerminator(u"G0X1\r\n", out.out()), S_OK);
  EXPECT_EQ(out.str(), u"G0X1\r");
}

TEST_F(ScriptedTest, AttachFailuresAreShown) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::u16string message;
    bool interpreter;
  };
  const std::string script = (nc_ / "Scripted" / "Scripted_Lathe.tcl").string();
  const Case cases[] = {
      {"no controller script", [] {},
       u"Lathe couldn't read file \"" + platform::Widen(TclShownPath(script)) + u"\": no such file or directory", true},
      {"script error", [&] { WriteText(script, "error {bad script}\n"); }, u"Lathe bad script", true},
      {"no Tcl library", [] { test_support::SetEnv("KOLVANE_TCL_LIBRARY", "/nonexistent/libtcl.so"); }, u"Lathe ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.interpreter) KOLVANE_NEEDS_TCL();
    ScopedEnv restore("KOLVANE_TCL_LIBRARY", std::getenv("KOLVANE_TCL_LIBRARY"));
    c.arrange();
    record_.MachineName = u"Lathe";
    CScripted scripted(&record_);
    UserMessageCapture messages;
    EXPECT_EQ(scripted.SetMachineDef(AddressOf(&record_)), E_FAIL);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, c.message);
    EXPECT_EQ(scripted.Session().HasInterpreter(), c.interpreter);
    // It stays usable: calls run in whatever the interpreter holds (here tclx finds
    // no procedure and reports it), or fail quietly without one.
    Bstr out;
    EXPECT_EQ(scripted.DefaultPlaneXY(out.out()), E_FAIL);
    EXPECT_EQ(messages.messages().size(), c.interpreter ? 2u : 1u);
  }
}

// The bundled example dialect (examples/scripted) on the real interpreter: host text
// reaches the script only as the host-text rule lets it, so no text of the host can
// add a block to the program; the script's own output stays as it writes it.
TEST(ScriptedExample, HostTextAddsNoBlock) {
  KOLVANE_NEEDS_TCL();
  TempDir dir;
  const std::filesystem::path examples = std::filesystem::path(KOLVANE_SOURCE_DIR) / "examples" / "scripted";
  const std::filesystem::path nc = dir.path() / "NcControllers";
  WriteTclLibrary(nc);
  for (const char* name : {"ScriptedHeader.tcl", "Scripted_Example.tcl"})
    WriteText(nc / "Scripted" / name, ReadText(examples / "NcControllers" / "Scripted" / name));
  MachineDefinition record;
  record.ProgramDir = dir.path().u16string();
  record.MachineName = u"Example";
  record.MachineID = 3;
  CScripted scripted(&record);
  ASSERT_EQ(scripted.SetMachineDef(AddressOf(&record)), S_OK);

  struct Case {
    const char* name;
    std::function<HRESULT(CScripted&, BSTR*)> op;
    const char16_t* text;  // nullptr: refused with a message, no text
  };
  const Case cases[] = {
      {"a plain name", [](CScripted& c, BSTR* o) { return c.ProgramName(u"Part 7", o); }, u"(PROGRAM Part 7)\r\n"},
      {"a name with a line break", [](CScripted& c, BSTR* o) { return c.ProgramName(u"A\r\nM30", o); }, nullptr},
      {"a name with a lone LF", [](CScripted& c, BSTR* o) { return c.ProgramName(u"A\nM30", o); }, nullptr},
      {"a header number with a line break",
       [](CScripted& c, BSTR* o) { return c.ProgramHeader(u"O1\rM30", u"BORE", o); }, nullptr},
      {"a header comment with line breaks",
       [](CScripted& c, BSTR* o) { return c.ProgramHeader(u"O1", u"BORE\r\nM30\v(X)", o); }, u"O1 (BORE M30 [X])\r\n"},
      {"a header comment of line breaks only",
       [](CScripted& c, BSTR* o) { return c.ProgramHeader(u"O1", u"\r\n\n", o); }, u"O1 (ORVANT NC PROGRAM)\r\n"},
      {"a comment with a line break, a tab and a control character",
       [](CScripted& c, BSTR* o) { return c.Comment(u"a\r\nM30\tb\x01", o); }, u"(a M30 b)\r\n"},
      {"a comment that would close early", [](CScripted& c, BSTR* o) { return c.Comment(u"a) G0 Z-5 (", o); },
       u"(a] G0 Z-5 [)\r\n"},
      {"a plain prompt", [](CScripted& c, BSTR* o) { return c.PromptTraceField(u"Load part", 1, 2, o); },
       u"WRITE 20*3*1*2*Load part\r\n"},
      {"a prompt with a line break",
       [](CScripted& c, BSTR* o) { return c.PromptTraceField(u"Load\r\nM30", 1, 2, o); }, nullptr},
      {"a prompt with a line separator",
       [](CScripted& c, BSTR* o) { return c.PromptTraceField(u"Load\u2028M30", 1, 2, o); }, nullptr},
      {"a tip file with a line break", [](CScripted& c, BSTR* o) { return c.ProbeRadiusID(u"a.prb", u"t\nM30", o); },
       nullptr},
      {"a work offset name with a line break",
       [](CScripted& c, BSTR* o) { return c.DefaultWorkOffsetName(u"G54\nM30", o); }, nullptr},
      {"a program id with a line break", [](CScripted& c, BSTR* o) { return c.DefaultProgId(u"12\r\nM30", o); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserMessageCapture messages;
    BSTR out = nullptr;
    const HRESULT hr = c.op(scripted, &out);
    if (c.text != nullptr) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(platform::BstrView(out), c.text);
      EXPECT_TRUE(messages.messages().empty());
    } else {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_EQ(out, nullptr);
      ASSERT_EQ(messages.messages().size(), 1u);
      EXPECT_NE(messages.messages()[0].text.find(u"line break"), std::u16string::npos);
    }
    SysFreeString(out);
  }
}

}  // namespace
}  // namespace kolvane::dialects

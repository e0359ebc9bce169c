// COkuma: the golden texts of every operation it answers its own way (PUT/WRITE
// records, the CALL O subprogram texts, the A.TXT handshake), the state that links
// its operations (work-offset name, fixture offset, measured axis), the refusals of
// host text that would break its constructs, and the channel it attaches.
#include "dialects/okuma.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/bstr.h"
#include "platform/user_message.h"
#include "tests/generation/controller_fixture.h"

namespace kolvane::dialects {
namespace {

using generation::testing::CallText;
using generation::testing::TextResult;
using machines::AddressOf;

using OkumaOp = std::function<HRESULT(COkuma&, BSTR*)>;

TextResult Ok(std::u16string text) { return {S_OK, std::move(text)}; }
TextResult Fails(HRESULT hr) { return {hr, u""}; }

// A millimetre machine 7 on a serial line, probing subprograms from 9000.
class OkumaTest : public generation::testing::ControllerFixture<COkuma> {
 protected:
  OkumaTest() {
    record.MachineID = 7;
    record.Units = 1;
    record.InterfaceType = 1;
    record.ConnectionText = u"COM2,9600,N,8,1";
    record.MacroBase = u"9000";
    record.ReqMeasString = u"CALL O9007 PX=%X PY=%Y PZ=%Z PF=%F";
    record.ReqMeasStringZ = u"CALL OO10 PMOD=3 PEI=%z\r\n";
  }
  // Calls op on the controller and takes its result and text.
  TextResult Text(const OkumaOp& op) {
    return CallText([&](BSTR* out) { return op(controller, out); });
  }
  // The operation's output is null after a failure (not merely empty).
  bool LeavesNull(const OkumaOp& op) {
    BSTR out = reinterpret_cast<BSTR>(1);
    HRESULT hr = op(controller, &out);
    if (hr == S_OK) {
      platform::Bstr::Adopt(out);
      return false;
    }
    return out == nullptr;
  }
};

struct TextCase {
  const char* name;
  OkumaOp op;
  TextResult expected;
};

TEST_F(OkumaTest, ConstructorValues) {
  EXPECT_EQ(controller.FamilyName(), u"Okuma");
  LONG value = 0;
  ASSERT_EQ(controller.get_MacroTypes(&value), S_OK);
  EXPECT_EQ(value, 64);
  ASSERT_EQ(controller.get_LiveUpdate(&value), S_OK);
  EXPECT_EQ(value, 1);
  ASSERT_EQ(controller.get_ProbingAxes(&value), S_OK);
  EXPECT_EQ(value, 5);
  record.MacroType = 4;
  Attach();
  EXPECT_EQ(record.MacroType, 64);  // settled to the one family Okuma supports
  EXPECT_EQ(controller.SettledMacroFamily(), 64);
}

TEST_F(OkumaTest, DefaultTextsOnASerialLine) {
  record.DisableProbeString = u"CALL OO19";
  record.MoveUnprotectedString = u"G01X%xY%yZ%zF%v";
  Attach();
  const std::vector<TextCase> cases = {
      {"EndProgram", [](COkuma& c, BSTR* o) { return c.DefaultEndProgram(o); }, Ok(u"N9999\r\nCALL OO19\r\nM2\r\n")},
      {"ExecuteEnd", [](COkuma& c, BSTR* o) { return c.DefaultExecuteEnd(o); },
       Ok(u"PUT '3 7'\r\nPUT $0D0A\r\nWRITE 1\r\nPUT '9 7'\r\nPUT $0D0A\r\nWRITE 1\r\n")},
      {"MeasurePointBCTP", [](COkuma& c, BSTR* o) { return c.DefaultMeasurePointBCTP(o); },
       Ok(u"CALL O9007 PX=%X PY=%Y PZ=%Z PF=%F")},
      {"MeasurePointBCTPXY", [](COkuma& c, BSTR* o) { return c.DefaultMeasurePointBCTPXY(o); }, Fails(E_NOTIMPL)},
      {"MeasurePointBCTPZ", [](COkuma& c, BSTR* o) { return c.DefaultMeasurePointBCTPZ(o); },
       Ok(u"CALL OO10 PMOD=3 PEI=%z\r\n")},
      {"ProgId trimmed", [](COkuma& c, BSTR* o) { return c.DefaultProgId(u" \tO100  ", o); }, Ok(u"O100")},
      {"ProgramSetup", [](COkuma& c, BSTR* o) { return c.DefaultProgramSetup(o); }, Ok(u"")},
      {"LoadProbe", [](COkuma& c, BSTR* o) { return c.DefaultLoadProbe(12, o); },
       Ok(u"VS51 = 0\r\nG90G40\r\nG53\r\nG17\r\nM9\r\nM5\r\nIF [VTLCN EQ 12]NTHER\r\nT12\r\nM06\r\nNTHER\r\n"
          u"CALL O9009\r\n")},
      {"ToolOffset", [](COkuma& c, BSTR* o) { return c.DefaultToolOffset(12, 1, 2000, 2200, o); }, Ok(u"G56H12\r\n")},
      {"DisableProbe", [](COkuma& c, BSTR* o) { return c.DefaultDisableProbe(o); }, Ok(u"CALL OO19\r\n")},
      {"EnableProbe", [](COkuma& c, BSTR* o) { return c.DefaultEnableProbe(o); }, Ok(u"CALL OO18\r\nM130")},
      {"InchMMTest", [](COkuma& c, BSTR* o) { return c.DefaultInchMMTest(o); }, Ok(u"G21\r\n")},
      {"WorkOffsetString", [](COkuma& c, BSTR* o) { return c.DefaultWorkOffsetString(o); }, Ok(u"G15H0")},
      {"ProtectedBCMoveXYZ", [](COkuma& c, BSTR* o) { return c.DefaultProtectedBCMoveXYZ(o); },
       Ok(u"CALL O9002 PX=%X PY=%Y PZ=%Z PF=%F")},
      {"WorkOffset before any name", [](COkuma& c, BSTR* o) { return c.DefaultWorkOffset(o); }, Ok(u"")},
      {"UnprotectedBCMoveXYZ", [](COkuma& c, BSTR* o) { return c.DefaultUnprotectedBCMoveXYZ(o); },
       Ok(u"G01X%xY%yZ%zF%v")},
      {"CWCircularBCMoveXYZ", [](COkuma& c, BSTR* o) { return c.DefaultCWCircularBCMoveXYZ(o); },
       Ok(u"G02X%xY%yI%iJ%jF%v")},
      {"CCWCircularBCMoveXYZ", [](COkuma& c, BSTR* o) { return c.DefaultCCWCircularBCMoveXYZ(o); },
       Ok(u"G03X%xY%yI%iJ%jF%v")},
      {"InterfaceConnection", [](COkuma& c, BSTR* o) { return c.DefaultInterfaceConnection(o); },
       Ok(u"COM1,9600,E,7,2")},
      {"ProgramFinish", [](COkuma& c, BSTR* o) { return c.DefaultProgramFinish(o); },
       Ok(u"IF[VS51 LT 1]N10001\r\nN10000\r\nG4F.5\r\nFOPENA MD1:A.TXT\r\nREAD A\r\nGET LVAR, 1\r\nCLOSE A\r\n"
          u"IF[LVAR NE 1]N10000\r\nCALL OCNCU\r\nN10001\r\nM2\r\n")},
      {"ProgramHeader", [](COkuma& c, BSTR* o) { return c.ProgramHeader(u"O1000", u"  PART 7 ", o); },
       Ok(u"O1000\r\n(PART 7)\r\n")},
      {"ProgramHeader, blank comment", [](COkuma& c, BSTR* o) { return c.ProgramHeader(u"O1000", u" \t ", o); },
       Ok(u"O1000\r\n")},
      {"ProgramNumber", [](COkuma& c, BSTR* o) { return c.ProgramNumber(1234, o); }, Ok(u"(O1234)")},
      {"Evaluate", [](COkuma& c, BSTR* o) { return c.Evaluate(-1, 2147483647, o); },
       Ok(u"PUT '4 7 '\r\nPUT '-1 2147483647'\r\nPUT $0D0A\r\nWRITE 1\r\n")},
      {"AlignmentID", [](COkuma& c, BSTR* o) { return c.AlignmentID(5, 6, o); },
       Ok(u"PUT '13 7 '\r\nPUT '5 6'\r\nPUT $0D0A\r\nWRITE 1\r\n")},
      {"ProbeRadiusID", [](COkuma& c, BSTR* o) { return c.ProbeRadiusID(u"P1", u"T1", o); }, Ok(u"")},
      {"Comment", [](COkuma& c, BSTR* o) { return c.Comment(u"HOLE 1", o); }, Ok(u"(HOLE 1)\r\n")},
      {"IncrLocalVariable ignores the number", [](COkuma& c, BSTR* o) { return c.IncrLocalVariable(500, o); },
       Ok(u"VS51 = VS51 + 1.0\r\n")},
      {"WaitLocalVariableZero", [](COkuma& c, BSTR* o) { return c.WaitLocalVariableZero(500, o); }, Ok(u"")},
      // Inherited from the base dialect.
      {"PlaneXY", [](COkuma& c, BSTR* o) { return c.DefaultPlaneXY(o); }, Ok(u"G17")},
      {"MoveTo", [](COkuma& c, BSTR* o) { return c.MoveTo(1, -2.5, 30, 500, 0, o); },
       Ok(u"G01X1.000Y-2.500Z30.000F500.0")},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.op), c.expected) << c.name;
}

TEST_F(OkumaTest, DefaultTextsInFileMode) {
  record.InterfaceType = 16;
  record.ConnectionText = u"C:\\CNC";
  record.ProgramEndString = u"M30";
  Attach();
  const std::vector<TextCase> cases = {
      {"EndProgram", [](COkuma& c, BSTR* o) { return c.DefaultEndProgram(o); }, Ok(u"N9999\r\nM30\r\n")},
      {"ExecuteEnd", [](COkuma& c, BSTR* o) { return c.DefaultExecuteEnd(o); },
       Ok(u"PUT '3 7'\r\nPUT $0D0A\r\nWRITE C\r\nPUT '9 7'\r\nPUT $0D0A\r\nWRITE C\r\nCLOSE C\r\n")},
      {"MeasurePointBCTPZ", [](COkuma& c, BSTR* o) { return c.DefaultMeasurePointBCTPZ(o); },
       Ok(u"CLOSE C\r\nCALL OO10 PMOD=3 PEI=%z\r\nFWRITC MD1:MEAS.DAT;A")},
      {"ProgramSetup", [](COkuma& c, BSTR* o) { return c.DefaultProgramSetup(o); },
       Ok(u"FWRITC MD1:B.TXT;A\r\nPUT '0'\r\nWRITE C\r\nCLOSE C\r\n")},
      {"InterfaceConnection", [](COkuma& c, BSTR* o) { return c.DefaultInterfaceConnection(o); }, Ok(u"C:\\CNC")},
      {"Evaluate", [](COkuma& c, BSTR* o) { return c.Evaluate(1, 2, o); },
       Ok(u"PUT '4 7 '\r\nPUT '1 2'\r\nPUT $0D0A\r\nWRITE C\r\n")},
      {"ProgramName", [](COkuma& c, BSTR* o) { return c.ProgramName(u"AB", o); },
       Ok(u"FWRITC MD1:MEAS.DAT;A\r\nPUT '97 7 1 7 M '\r\nPUT $0D0A\r\nPUT '98 7 00410042'\r\nPUT $0D0A\r\n"
          u"WRITE C\r\n")},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.op), c.expected) << c.name;
}

TEST_F(OkumaTest, NumericDefaults) {
  Attach();
  UINT x = 0, y = 0, z = 0;
  ASSERT_EQ(controller.DefaultMeasurementAddress(&x, &y, &z), S_OK);
  EXPECT_EQ((std::vector<UINT>{x, y, z}), (std::vector<UINT>{1, 1, 1}));
  INT radius = -1;
  ASSERT_EQ(controller.DefaultProbeRadiusAddress(&radius), S_OK);
  EXPECT_EQ(radius, 0);
  for (auto [inchmm, expected] : {std::pair{1, 1.0}, std::pair{0, 0.0}}) {
    UINT macro = 9, address = 9;
    double units = -1;
    ASSERT_EQ(controller.DefaultUnits(inchmm, &macro, &units, &address), S_OK);
    EXPECT_EQ(macro, 0u);
    EXPECT_EQ(address, 1u);
    EXPECT_EQ(units, expected);
  }
  LONG flag = -1;
  ASSERT_EQ(controller.DropIsNeeded(&flag), S_OK);
  EXPECT_EQ(flag, 1);
  INT type = -1;
  ASSERT_EQ(controller.PointReturnType(&type), S_OK);
  EXPECT_EQ(type, 1);
  ASSERT_EQ(controller.MeasureIntoPartNeeded(&flag), S_OK);
  EXPECT_EQ(flag, 1);  // as the base: family 64 measures into the part
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultInchMMTest(o); }), Ok(u"G21\r\n"));
  record.Units = 0;
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultInchMMTest(o); }), Ok(u"G20\r\n"));
  record.InterfaceType = 4;
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultInterfaceConnection(o); }), Ok(u"Not Implemented"));
  EXPECT_EQ(controller.DefaultInterfaceConnection(nullptr), E_FAIL);
}

TEST_F(OkumaTest, PrecisionKeepsSumsOfSixToEight) {
  struct Case {
    int32_t units;
    UINT left, right, expectLeft, expectRight;
  } cases[] = {
      {1, 3, 3, 3, 3}, {1, 4, 4, 4, 4}, {1, 5, 3, 5, 3}, {0, 3, 5, 3, 5},
      {1, 5, 4, 5, 3},  // 9 is too many here
      {0, 5, 4, 4, 4}, {1, 2, 4, 5, 3}, {0, 6, 1, 4, 4}, {1, 0xFFFFFFFFu, 7, 5, 3},
  };
  Attach();
  for (const Case& c : cases) {
    record.Units = c.units;
    UINT left = c.left, right = c.right;
    ASSERT_EQ(controller.DefaultPrecision(&left, &right), S_OK);
    EXPECT_EQ(left, c.expectLeft) << c.left << "," << c.right;
    EXPECT_EQ(right, c.expectRight) << c.left << "," << c.right;
  }
  UINT value = 4;
  EXPECT_EQ(controller.DefaultPrecision(nullptr, &value), E_FAIL);
  EXPECT_EQ(controller.DefaultPrecision(&value, nullptr), E_FAIL);
}

// MacroBase without a number, or one whose sum with the subprogram's offset leaves
// the 32-bit range: no text and E_FAIL, never a call of subprogram 2 or a wrapped
// number.
TEST_F(OkumaTest, UnreadableOrOverflowingMacroBaseFails) {
  record.NumberTables = 2;
  const std::vector<std::pair<const char*, OkumaOp>> users = {
      {"MeasurePointBCTP", [](COkuma& c, BSTR* o) { return c.DefaultMeasurePointBCTP(o); }},
      {"ProtectedBCMoveXYZ", [](COkuma& c, BSTR* o) { return c.DefaultProtectedBCMoveXYZ(o); }},
      {"LoadProbe", [](COkuma& c, BSTR* o) { return c.DefaultLoadProbe(3, o); }},
      {"MoveTables 1", [](COkuma& c, BSTR* o) { return c.MoveTables(10, 5, 0, o); }},
      {"MoveTables 2", [](COkuma& c, BSTR* o) { return c.MoveTables(10, 5, 1, o); }},
  };
  for (const char16_t* base : {u"", u"abc", u" x9000", u"2147483647"}) {
    record.MacroBase = base;
    Attach();
    for (const auto& [name, op] : users) {
      EXPECT_EQ(Text(op).hr, E_FAIL) << name;
      EXPECT_TRUE(LeavesNull(op)) << name;
    }
  }
  // The largest base whose protected move still fits; its 3-D hit does not.
  record.MacroBase = u"2147483645";
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultProtectedBCMoveXYZ(o); }),
            Ok(u"CALL O2147483647 PX=%X PY=%Y PZ=%Z PF=%F"));
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultMeasurePointBCTP(o); }).hr, E_FAIL);
  // Blanks before the number are read as %d reads them.
  record.MacroBase = u"  9000abc";
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultProtectedBCMoveXYZ(o); }),
            Ok(u"CALL O9002 PX=%X PY=%Y PZ=%Z PF=%F"));
}

TEST_F(OkumaTest, ProgramNameRecordsInPiecesOfEightDigits) {
  struct Case {
    int32_t units;
    std::u16string name, expected;
  } cases[] = {
      {1, u"ABC",
       u"PUT '97 7 1 7 M '\r\nPUT $0D0A\r\n"
       u"PUT '97 7 00410042'\r\nPUT $0D0A\r\nWRITE 1\r\n"
       u"PUT '98 7 0043'\r\nPUT $0D0A\r\nWRITE 1\r\n"},
      {0, u"", u"PUT '97 7 1 7 I '\r\nPUT $0D0A\r\n"},  // the head alone, no WRITE
      {2, u"AB", u"PUT '97 7 1 7 I '\r\nPUT $0D0A\r\nPUT '98 7 00410042'\r\nPUT $0D0A\r\nWRITE 1\r\n"},
      {1, u"ABCD",
       u"PUT '97 7 1 7 M '\r\nPUT $0D0A\r\n"
       u"PUT '97 7 00410042'\r\nPUT $0D0A\r\nWRITE 1\r\n"
       u"PUT '98 7 00430044'\r\nPUT $0D0A\r\nWRITE 1\r\n"},
      // Host text that a PUT text could not hold travels safely as hexadecimal.
      {1, u"a'b)\r\n",
       u"PUT '97 7 1 7 M '\r\nPUT $0D0A\r\n"
       u"PUT '97 7 00610027'\r\nPUT $0D0A\r\nWRITE 1\r\n"
       u"PUT '97 7 00620029'\r\nPUT $0D0A\r\nWRITE 1\r\n"
       u"PUT '98 7 000d000a'\r\nPUT $0D0A\r\nWRITE 1\r\n"},
  };
  for (const Case& c : cases) {
    record.Units = c.units;
    Attach();
    EXPECT_EQ(Text([&](COkuma& o, BSTR* out) { return o.ProgramName(c.name, out); }), Ok(c.expected));
  }
}

TEST_F(OkumaTest, WorkOffsetNameSelectsTheFixtureOffsetRecord) {
  Attach();
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultWorkOffsetName(u"h3", o); }), Ok(u"G15h3\r\n"));
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultWorkOffset(o); }),
            Ok(u"PUT '7 7 '\r\nPUT VZOFX[3],10\r\nPUT,1\r\nPUT VZOFY[3],10\r\nPUT,1\r\n"
               u"PUT VZOFZ[3],10\r\nPUT $0D0A\r\nWRITE 1\r\n"));
  // A name that is not an H offset: written as it is, no record.
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultWorkOffsetName(u"G54", o); }), Ok(u"G54\r\n"));
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultWorkOffset(o); }), Ok(u""));
  // Trimmed and upper-cased for the test; the text keeps what the host wrote.
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultWorkOffsetName(u" h12 ", o); }), Ok(u"G15 h12 \r\n"));
  record.InterfaceType = 16;
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultWorkOffset(o); }),
            Ok(u"PUT '7 7 '\r\nPUT VZOFX[12],10\r\nPUT,1\r\nPUT VZOFY[12],10\r\nPUT,1\r\n"
               u"PUT VZOFZ[12],10\r\nPUT $0D0A\r\nWRITE C\r\n"));
  // "H" without a positive number: no record, and the fixture offset is cleared.
  for (const char16_t* name : {u"H", u"H0", u"HX", u"H-2"}) {
    EXPECT_EQ(Text([&](COkuma& c, BSTR* o) { return c.DefaultWorkOffsetName(name, o); }).hr, S_OK);
    EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultWorkOffset(o); }), Ok(u""));
    EXPECT_EQ(controller.FixtureOffsetNumber(), 0);
  }
  EXPECT_EQ(controller.DefaultWorkOffsetName(u"H1", nullptr), E_POINTER);
}

TEST_F(OkumaTest, StoredPointRecords) {
  record.ToolLocation = 12;
  struct Case {
    const char* what;
    int32_t probingAxes, tableAddress, table2Address, tableAxis;
    std::u16string workOffset;  // name given before the point, "" none
    INT measType;               // -1: no single-axis Measure before the point
    std::u16string expected;
  } cases[] = {
      {"no probing axes, no tables", 0, 0, 0, 0, u"", -1,
       u"PUT '10 7 '\r\nPUT '1 2 3 '\r\nPUT VS40,10\r\nPUT,1\r\nPUT VS41,10\r\nPUT,1\r\nPUT VS42,10\r\nPUT,1\r\n"
       u"PUT '0.0'\r\nPUT,1\r\nPUT '0.0'\r\nPUT $0D0A\r\nWRITE 1\r\n"},
      {"no probing axes, two tables", 0, 5, 6, 0, u"", -1,
       u"PUT '10 7 '\r\nPUT '1 2 3 '\r\nPUT VS40,10\r\nPUT,1\r\nPUT VS41,10\r\nPUT,1\r\nPUT VS42,10\r\nPUT,1\r\n"
       u"PUT VS43,10\r\nPUT,1\r\nPUT VS44,10\r\nPUT $0D0A\r\nWRITE 1\r\n"},
      {"probing axes, nothing measured yet", 3, 0, 6, 0, u"", -1,
       u"PUT '10 7 '\r\nPUT '1 2 3 '\r\nPUT VS40,10\r\nPUT,1\r\nPUT VS41,10\r\nPUT,1\r\nPUT VS42,10\r\nPUT,1\r\n"
       u"PUT '0.0'\r\nPUT $0D0A\r\nWRITE 1\r\n"},
      {"X hit, A table", 3, 5, 0, 0, u"", 1,
       u"PUT '10 7 '\r\nPUT '1 2 3 '\r\nVS40=VSAPX-VMOFX\r\nPUT VS40,10\r\nPUT,1\r\nPUT VS41,10\r\nPUT,1\r\n"
       u"PUT VS42,10\r\nPUT,1\r\nVS43=VSAPA-VMOFA\r\nPUT VS43,10\r\nPUT $0D0A\r\nWRITE 1\r\n"},
      {"Y hit in fixture offset H4, B table", 3, 5, 0, 1, u"H4", 5,
       u"PUT '10 7 '\r\nPUT '1 2 3 '\r\nPUT VS40,10\r\nPUT,1\r\nVS41=VSAPY-VMOFY-VZOFY[4]\r\nPUT VS41,10\r\nPUT,1\r\n"
       u"PUT VS42,10\r\nPUT,1\r\nVS43=VSAPB-VMOFB\r\nPUT VS43,10\r\nPUT $0D0A\r\nWRITE 1\r\n"},
      {"Z hit in H2 with the probe's tool length, C table", 3, 5, 0, 2, u"H2", 9,
       u"PUT '10 7 '\r\nPUT '1 2 3 '\r\nPUT VS40,10\r\nPUT,1\r\nPUT VS41,10\r\nPUT,1\r\n"
       u"VS42=VSAPZ-VMOFZ-VZOFZ[2]-VTOFH[12]\r\nPUT VS42,10\r\nPUT,1\r\n"
       u"VS43=VSAPC-VMOFC\r\nPUT VS43,10\r\nPUT $0D0A\r\nWRITE 1\r\n"},
      {"a point-in-space Measure stores its axis too", 3, 0, 0, 0, u"", 7,
       u"PUT '10 7 '\r\nPUT '1 2 3 '\r\nPUT VS40,10\r\nPUT,1\r\nVS41=VSAPY-VMOFY\r\nPUT VS41,10\r\nPUT,1\r\n"
       u"PUT VS42,10\r\nPUT,1\r\nPUT '0.0'\r\nPUT $0D0A\r\nWRITE 1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machines::MachineDefinition r = record;
    r.NumProbingAxes = c.probingAxes;
    r.TableAddress = c.tableAddress;
    r.Table2Address = c.table2Address;
    r.TableAxis = c.tableAxis;
    COkuma fresh;
    ASSERT_EQ(fresh.SetMachineDef(AddressOf(&r)), S_OK);
    platform::Bstr ignored;
    if (!c.workOffset.empty()) {
      ASSERT_EQ(fresh.DefaultWorkOffsetName(c.workOffset, ignored.out()), S_OK);
      ASSERT_EQ(fresh.DefaultWorkOffset(platform::Bstr().out()), S_OK);
    }
    if (c.measType >= 0) {
      ASSERT_EQ(fresh.Measure(1, 2, 3, 0, 0, -1, 100, 2, 2, c.measType, ignored.out()), S_OK);
    }
    EXPECT_EQ(CallText([&](BSTR* o) { return fresh.OutputStoredPointBC(1, 2, 3, o); }), Ok(c.expected));
  }
}

// The single-axis hit: target variables first, then the upper-cased template with
// the hit's target and feed, the axis letter and PMOD of the axis.
TEST_F(OkumaTest, SingleAxisMeasure) {
  struct Case {
    const char* what;
    int32_t units;
    std::u16string templ;
    INT measType;
    TextResult expected;
  } cases[] = {
      {"X", 1, u"CALL OO10 PMOD=3 PEI=%z\r\n", 1,
       Ok(u"VS40=10.000 VS41=12.500 VS42=-5.000\r\nCALL OO10 PMOD=1 PEI=10.000\r\n")},
      {"Y", 1, u"CALL OO10 PMOD=3 PEI=%z\r\n", 5,
       Ok(u"VS40=10.000 VS41=12.500 VS42=-5.000\r\nCALL OO10 PMOD=2 PEI=12.500\r\n")},
      {"Z", 1, u"CALL OO10 PMOD=3 PEI=%z\r\n", 9,
       Ok(u"VS40=10.000 VS41=12.500 VS42=-5.000\r\nCALL OO10 PMOD=3 PEI=-5.000\r\n")},
      {"any higher axis measures Z", 1, u"CALL OO10 PMOD=3 PEI=%z\r\n", 13,
       Ok(u"VS40=10.000 VS41=12.500 VS42=-5.000\r\nCALL OO10 PMOD=3 PEI=-5.000\r\n")},
      {"inch", 0, u"CALL OO10 PMOD=3 PEI=%z\r\n", 5,
       Ok(u"VS40=10.0000 VS41=12.5000 VS42=-5.0000\r\nCALL OO10 PMOD=2 PEI=12.5000\r\n")},
      {"lower-case template with feeds", 1, u"call oo10 pmod=3 pez=%z pf=%f pv=%v\r\n", 5,
       Ok(u"VS40=10.000 VS41=12.500 VS42=-5.000\r\nCALL OO10 PMOD=2 PEY=12.500 PF=250.00 PV=250.00\r\n")},
      {"point in space: the base Measure", 1, u"", 7, Ok(u"CALL O9007 PX=10.000 PY=12.500 PZ=-5.000 PF=250.0")},
      {"kind 0 fails", 1, u"CALL OO10 PMOD=3 PEI=%z\r\n", 4, Fails(E_FAIL)},
      {"kind 2 fails", 1, u"CALL OO10 PMOD=3 PEI=%z\r\n", 6, Fails(E_FAIL)},
      {"a negative kind fails", 1, u"CALL OO10 PMOD=3 PEI=%z\r\n", -1, Fails(E_FAIL)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record.Units = c.units;
    if (!c.templ.empty()) record.ReqMeasStringZ = c.templ;
    Attach();
    EXPECT_EQ(Text([&](COkuma& o, BSTR* out) { return o.Measure(10, 12.5, -5, 0, 1, 0, 250, 2, 2, c.measType, out); }),
              c.expected);
  }
}

TEST_F(OkumaTest, MoveTables) {
  record.NumberTables = 2;
  record.TableAxis = 1;
  record.Table2Axis = 2;
  record.UnlockTable = u"M11";
  record.LockTable = u"M10";
  Attach();
  struct Case {
    const char* what;
    double a, f;
    INT t;
    TextResult expected;
  } cases[] = {
      {"table 1 normalised, clamped", -90, 50, 0, Ok(u"M11\r\nCALL O9003 PB=270.00 PF=50.0\r\nM10\r\n")},
      {"table 2, no clamp texts", 45.5, 20, 1, Ok(u"CALL O9020 PC=45.50 PF=20.0\r\n")},
      {"any t above 1 is table 2", 400, 10, 2, Ok(u"CALL O9020 PC=40.00 PF=10.0\r\n")},
      {"a negative t is table 1", 200, 10, -1, Ok(u"M11\r\nCALL O9003 PB=200.00 PF=10.0\r\nM10\r\n")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text([&](COkuma& o, BSTR* out) { return o.MoveTables(c.a, c.f, c.t, out); }), c.expected) << c.what;
  }
  // Table 1 is normalised into its own (W) limits whenever t is below 1, also when
  // t is negative: the V limits of table 2 would refuse 200 degrees.
  record.MinVLimit = -10;
  record.MaxVLimit = 10;
  EXPECT_EQ(Text([](COkuma& o, BSTR* out) { return o.MoveTables(200, 10, -1, out); }),
            Ok(u"M11\r\nCALL O9003 PB=200.00 PF=10.0\r\nM10\r\n"));
  EXPECT_EQ(Text([](COkuma& o, BSTR* out) { return o.MoveTables(200, 10, 1, out); }), Fails(E_FAIL));
  record.MinWLimit = -10;
  record.MaxWLimit = 10;
  EXPECT_EQ(Text([](COkuma& o, BSTR* out) { return o.MoveTables(20, 10, 0, out); }), Fails(E_FAIL));
  // A table the machine does not have.
  record.MinWLimit = record.MaxWLimit = record.MinVLimit = record.MaxVLimit = 0;
  record.NumberTables = 1;
  EXPECT_EQ(Text([](COkuma& o, BSTR* out) { return o.MoveTables(20, 10, 1, out); }), Fails(E_FAIL));
  record.TableAxis = 0;
  record.UnlockTable.clear();
  record.LockTable.clear();
  EXPECT_EQ(Text([](COkuma& o, BSTR* out) { return o.MoveTables(20, 10, 0, out); }),
            Ok(u"CALL O9003 PA=20.00 PF=10.0\r\n"));
  record.NumberTables = 0;
  EXPECT_EQ(Text([](COkuma& o, BSTR* out) { return o.MoveTables(20, 10, 0, out); }), Fails(E_FAIL));
}

// I, J (or K) carry the absolute centre, not the centre relative to the start.
TEST_F(OkumaTest, CircularMoveWithAbsoluteCentre) {
  Attach();
  double start[] = {0, 5, 1}, center[] = {5, 5, 1}, end[] = {10, 5, 1};
  struct Case {
    LONG plndir;
    std::u16string expected;
  } cases[] = {
      {3, u"G17G03X10.00000Y5.00000I5.00000J5.00000F200.0\r\n"},
      {-3, u"G17G02X10.00000Y5.00000I5.00000J5.00000F200.0\r\n"},
      {-2, u"G18G02X10.00000Z1.00000I5.00000K1.00000F200.0\r\n"},
      {1, u"G19G03Z1.00000Y5.00000K1.00000J5.00000F200.0\r\n"},
      {0, u""},
      {4, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text([&](COkuma& o, BSTR* out) { return o.CircularMove(3, start, center, end, c.plndir, 200, out); }),
              Ok(c.expected))
        << c.plndir;
  }
}

// Every line of the prompt record is a comment of its own, so nothing of it runs.
TEST_F(OkumaTest, PromptTraceFieldCommentsEveryLine) {
  Attach();
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.PromptTraceField(u"TURN PART", 1, -2, o); }),
            Ok(u"(PUT '20 7 ')\r\n(PUT '1 -2 ')\r\n(PUT 'TURN PART')\r\n(WRITE 1)\r\n"));
  record.InterfaceType = 16;
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.PromptTraceField(u"", 0, 0, o); }),
            Ok(u"(PUT '20 7 ')\r\n(PUT '0 0 ')\r\n(PUT '')\r\n(WRITE C)\r\n"));
}

// Host text: comments are made safe, data texts (prompts, program and work-offset
// names) that would end their construct or add a line are refused with a message,
// a null output and no change of state.
TEST_F(OkumaTest, HostTextInProgramLines) {
  Attach();
  const std::vector<TextCase> madeSafe = {
      {"comment with a line break", [](COkuma& c, BSTR* o) { return c.Comment(u"check\r\nG0 Z-100", o); },
       Ok(u"(check G0 Z-100)\r\n")},
      {"comment closing early", [](COkuma& c, BSTR* o) { return c.Comment(u"a) G0 Z-5 (", o); },
       Ok(u"(a] G0 Z-5 [)\r\n")},
      {"header comment", [](COkuma& c, BSTR* o) { return c.ProgramHeader(u"O1", u" x) M30 ", o); },
       Ok(u"O1\r\n(x] M30)\r\n")},
      {"ordinary text passes", [](COkuma& c, BSTR* o) { return c.Comment(u"Bore 2: 12.5 +/-0.01 *A_B=C;", o); },
       Ok(u"(Bore 2: 12.5 +/-0.01 *A_B=C;)\r\n")},
  };
  for (const auto& c : madeSafe) EXPECT_EQ(Text(c.op), c.expected) << c.name;

  const std::vector<std::pair<const char*, OkumaOp>> refused = {
      {"prompt with a quote", [](COkuma& c, BSTR* o) { return c.PromptTraceField(u"IT'S", 1, 2, o); }},
      {"prompt closing the comment", [](COkuma& c, BSTR* o) { return c.PromptTraceField(u"A)B", 1, 2, o); }},
      {"prompt with a line break", [](COkuma& c, BSTR* o) { return c.PromptTraceField(u"A\r\nM30", 1, 2, o); }},
      {"program name line", [](COkuma& c, BSTR* o) { return c.ProgramHeader(u"O1\r\nM30", u"", o); }},
      {"work offset name", [](COkuma& c, BSTR* o) { return c.DefaultWorkOffsetName(u"H5\nG0Z-9", o); }},
      {"program id", [](COkuma& c, BSTR* o) { return c.DefaultProgId(u"O1\nM30", o); }},
  };
  // A fixture offset selected before a refused name stays selected.
  ASSERT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultWorkOffsetName(u"H3", o); }).hr, S_OK);
  for (const auto& [name, op] : refused) {
    platform::UserMessageCapture messages;
    EXPECT_EQ(Text(op).hr, E_FAIL) << name;
    EXPECT_TRUE(LeavesNull(op)) << name;
    EXPECT_FALSE(messages.messages().empty()) << name;
  }
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.DefaultWorkOffset(o); }),
            Ok(u"PUT '7 7 '\r\nPUT VZOFX[3],10\r\nPUT,1\r\nPUT VZOFY[3],10\r\nPUT,1\r\n"
               u"PUT VZOFZ[3],10\r\nPUT $0D0A\r\nWRITE 1\r\n"));
}

// An edge measurement ends with its stored point, as in the base dialect: the next
// point-in-space Measure uses the record's template again.
TEST_F(OkumaTest, StoredPointEndsAnEdgeMeasurement) {
  Attach();
  platform::Bstr text;
  ASSERT_EQ(controller.MeasureEdge(1, 2, 3, 1, 0, 0, 100, 2, 2, 3, text.out()), S_OK);
  EXPECT_EQ(text.str(), u"G65P9041X1.000Y2.000Z3.000I1.00000J0.00000K0.00000");
  ASSERT_EQ(controller.OutputStoredPointBC(1, 2, 3, platform::Bstr().out()), S_OK);
  EXPECT_EQ(controller.EdgeMode(), 0);
  EXPECT_EQ(Text([](COkuma& c, BSTR* o) { return c.Measure(1, 2, 3, 1, 0, 0, 100, 2, 2, 3, o); }),
            Ok(u"CALL O9007 PX=1.000 PY=2.000 PZ=3.000 PF=100.0"));
}

TEST_F(OkumaTest, WithoutRecordOrOutput) {
  const std::vector<std::pair<const char*, OkumaOp>> needRecord = {
      {"ExecuteEnd", [](COkuma& c, BSTR* o) { return c.DefaultExecuteEnd(o); }},
      {"LoadProbe", [](COkuma& c, BSTR* o) { return c.DefaultLoadProbe(1, o); }},
      {"WorkOffset", [](COkuma& c, BSTR* o) { return c.DefaultWorkOffset(o); }},
      {"ProgramName", [](COkuma& c, BSTR* o) { return c.ProgramName(u"A", o); }},
      {"Evaluate", [](COkuma& c, BSTR* o) { return c.Evaluate(1, 2, o); }},
      {"OutputStoredPointBC", [](COkuma& c, BSTR* o) { return c.OutputStoredPointBC(1, 2, 3, o); }},
      {"MoveTables", [](COkuma& c, BSTR* o) { return c.MoveTables(1, 2, 0, o); }},
      {"Measure", [](COkuma& c, BSTR* o) { return c.Measure(1, 2, 3, 0, 0, 1, 1, 1, 1, 1, o); }},
      {"PromptTraceField", [](COkuma& c, BSTR* o) { return c.PromptTraceField(u"P", 1, 2, o); }},
  };
  for (const auto& [name, op] : needRecord) EXPECT_EQ(Text(op).hr, E_POINTER) << name;
  LONG flag = 0;
  INT type = 0;
  EXPECT_EQ(controller.DropIsNeeded(&flag), E_POINTER);
  EXPECT_EQ(controller.PointReturnType(&type), E_POINTER);
  EXPECT_EQ(controller.SetMachineDef(nullptr), E_POINTER);
  Attach();
  EXPECT_EQ(controller.DefaultProgramFinish(nullptr), E_POINTER);
  EXPECT_EQ(controller.OutputStoredPointBC(1, 2, 3, nullptr), E_POINTER);
  EXPECT_EQ(controller.DropIsNeeded(nullptr), E_POINTER);
}

}  // namespace
}  // namespace kolvane::dialects

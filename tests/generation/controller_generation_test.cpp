// The generation operations of the base dialect: result records, circular, wrist
// and table moves, local variables, work offsets, and the argument checks of every
// operation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "controller_fixture.h"
#include "generation/circular_move.h"
#include "generation/work_offset.h"

namespace kolvane::generation::testing {
namespace {

using TextOp = std::function<HRESULT(CController&, BSTR*)>;

struct TextCase {
  const char* name;
  TextOp op;
  std::u16string expected;
};

TEST_F(ControllerTest, ProgramNameSplitsLongRecords) {
  struct Case {
    int32_t id, units;
    std::u16string name, expected;
  };
  const Case cases[] = {
      {5, 1, u"AB", u"POPEN\r\nDPRNT[1*5*M*00410042]\r\n"},
      {5, 2, u"AB", u"POPEN\r\nDPRNT[1*5*I*00410042]\r\n"},  // "M" only for exactly 1
      {5, 0, u"", u"POPEN\r\nDPRNT[1*5*I*]\r\n"},
      {5, 0, u"ABCDEFGHIJ", u"POPEN\r\nDPRNT[1*5*I*004100420043004400450046004700480049004a]\r\n"},
      // Payloads of exactly 48 and 49 characters: one line, then a 48 and a 1 piece.
      {123, 0, u"ABCDEFGHIJ", u"POPEN\r\nDPRNT[1*123*I*004100420043004400450046004700480049004a]\r\n"},
      {1234, 0, u"ABCDEFGHIJ",
       u"POPEN\r\nDPRNT[97*1234*1*1234*I*004100420043004400450046004700480049004]\r\nDPRNT[98*1234*a]\r\n"},
      {5, 0, u"ABCDEFGHIJK",
       u"POPEN\r\nDPRNT[97*5*1*5*I*004100420043004400450046004700480049004a00]\r\nDPRNT[98*5*4b]\r\n"},
      {12, 1, std::u16string(30, u'P'),
       u"POPEN\r\nDPRNT[97*12*1*12*M*00500050005000500050005000500050005000500]\r\n"
       u"DPRNT[97*12*050005000500050005000500050005000500050005000500]\r\n"
       u"DPRNT[98*12*0500050005000500050005000500050]\r\n"},
  };
  for (const Case& c : cases) {
    machines::MachineDefinition r;
    r.MachineID = c.id;
    r.Units = c.units;
    CController fresh;
    ASSERT_EQ(fresh.SetMachineDef(machines::AddressOf(&r)), S_OK);
    EXPECT_EQ(CallText([&](BSTR* o) { return fresh.ProgramName(c.name, o); }), (TextResult{S_OK, c.expected}));
  }
}

TEST_F(ControllerTest, RecordAndStatementTexts) {
  record.MachineID = 3;
  record.LoadProbeString = u"T1M6";
  record.ProgramStartString = u"G90G40";
  record.EnableProbeString = u"M19";
  Attach();
  const TextCase cases[] = {
      {"ProgramHeader", [](CController& c, BSTR* o) { return c.ProgramHeader(u"O1000", u"PART 7", o); },
       u"O1000 (PART 7)\r\n"},
      {"ProgramNumber", [](CController& c, BSTR* o) { return c.ProgramNumber(1234, o); }, u"O1234"},
      {"Evaluate", [](CController& c, BSTR* o) { return c.Evaluate(-1, 2147483647, o); },
       u"DPRNT[4*3*-1*2147483647]\r\n"},
      {"AlignmentID", [](CController& c, BSTR* o) { return c.AlignmentID(7, 8, o); }, u"DPRNT[13*3*7*8]\r\n"},
      {"Comment", [](CController& c, BSTR* o) { return c.Comment(u"HOLE 1", o); }, u"(HOLE 1)\r\n"},
      {"PromptTraceField", [](CController& c, BSTR* o) { return c.PromptTraceField(u"TURN PART", 1, -2, o); },
       u"DPRNT[20*3*1*-2*TURN PART]"},
      {"SetLocalVariable", [](CController& c, BSTR* o) { return c.SetLocalVariable(500, 1.5, o); },
       u"#500 =   1.5000\r\n"},
      {"SetLocalVariable wide", [](CController& c, BSTR* o) { return c.SetLocalVariable(1, -12345.67891, o); },
       u"#1 = -12345.6789\r\n"},
      {"IncrLocalVariable", [](CController& c, BSTR* o) { return c.IncrLocalVariable(7, o); }, u"#7 = #7 + 1.0\r\n"},
      {"OutputStoredPointBC", [](CController& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 2, o); },
       u"DPRNT[10*3*7*9*2*#124[54]*#125[54]*#126[54]*0.0*0.0]\r\n"},
      {"LoadProbeString", [](CController& c, BSTR* o) { return c.get_LoadProbeString(o); }, u"T1M6"},
      {"ProgramStartString", [](CController& c, BSTR* o) { return c.get_ProgramStartString(o); }, u"G90G40"},
      {"EnableProbeString", [](CController& c, BSTR* o) { return c.get_EnableProbeString(o); }, u"M19"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(CallText([&](BSTR* o) { return c.op(controller, o); }), (TextResult{S_OK, c.expected})) << c.name;
}

TEST_F(ControllerTest, OutputStoredPointBCPrintsTheTableAngles) {
  record.MachineID = 3;
  record.LeftPrecison = 6;
  record.RightPrecision = 3;
  Attach();
  struct Case {
    int32_t table1, table2;
    std::u16string tail;
  };
  const Case cases[] = {
      {5061, 0, u"*#5061[63]*0.0]\r\n"}, {0, 5062, u"*0.0*#5062[63]]\r\n"}, {5061, 5062, u"*#5061[63]*#5062[63]]\r\n"},
      {-1, -5, u"*0.0*0.0]\r\n"}};
  for (const Case& c : cases) {
    record.TableAddress = c.table1;
    record.Table2Address = c.table2;
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.OutputStoredPointBC(-7, 0, 1, o); }),
              (TextResult{S_OK, u"DPRNT[10*3*-7*0*1*#124[63]*#125[63]*#126[63]" + c.tail}));
  }
}

TEST_F(ControllerTest, ProbeRadiusIDByFamily) {
  record.MachineID = 3;
  Attach();
  const std::pair<int32_t, std::u16string> cases[] = {
      {2, u"#33 = [#501 + #502]/2.0\r\nDPRNT[11*3*P 1*T 1*#33[54]]\r\n"},
      {8, u"#33 = [#[#140 + 1]]\r\nDPRNT[11*3*P 1*T 1*#33[54]]\r\n"},
      {64, u""},
      {4, u"DPRNT[11*3*P 1*T 1*#501[54]]\r\n"},
      {16, u"DPRNT[11*3*P 1*T 1*#501[54]]\r\n"},
  };
  for (const auto& [family, expected] : cases) {
    ASSERT_EQ(controller.put_MacroType(family), S_OK);
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProbeRadiusID(u"P 1", u"T 1", o); }),
              (TextResult{S_OK, expected}))
        << family;
  }
}

TEST_F(ControllerTest, CircularMoveByPlaneAndDirection) {
  double start[] = {0.0, 5.0, 1.0}, center[] = {5.0, 5.0, 2.0}, end[] = {10.0, 5.0, 3.0};
  const std::pair<LONG, std::u16string> cases[] = {
      {3, u"G17G03X10.00000Y5.00000I5.00000J0.00000F200.0\r\n"},
      {-3, u"G17G02X10.00000Y5.00000I5.00000J0.00000F200.0\r\n"},
      {1, u"G19G03Z3.00000Y5.00000K1.00000J0.00000F200.0\r\n"},
      {-1, u"G19G02Z3.00000Y5.00000K1.00000J0.00000F200.0\r\n"},
      {2, u"G18G03X10.00000Z3.00000I5.00000K1.00000F200.0\r\n"},
      {-2, u"G18G02X10.00000Z3.00000I5.00000K1.00000F200.0\r\n"},
      {0, u""},
      {4, u""},
      {-4, u""},
      {std::numeric_limits<LONG>::min(), u""},
  };
  for (const auto& [plndir, expected] : cases)
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.CircularMove(2, start, center, end, plndir, 200.0, o); }),
              (TextResult{S_OK, expected}))
        << plndir;
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.CircularMove(3, nullptr, center, end, 3, 1.0, o); }).hr,
            E_POINTER);
  // Dialects that write the centre's own coordinates.
  EXPECT_EQ(CircularMoveText(start, center, end, -2, 200.0, CentreWords::kAbsolute),
            u"G18G02X10.00000Z3.00000I5.00000K2.00000F200.0\r\n");
}

TEST_F(ControllerTest, MoveWristByNumberOfJoints) {
  record.WristUnlock1 = u"M11";
  record.WristLock1 = u"M10";
  record.WristAxis2 = u"W";
  record.MaxPositionVelocityTable = 250.5;
  Attach();
  const std::pair<int32_t, std::u16string> cases[] = {
      {1, u"M11\r\nG01A10.0000F250.50\r\nM10\r\n"},
      {2, u"M11\r\nG01A20.0000F250\r\nM10\r\n\r\nG01W10.0000F250\r\n\r\n"},  // joint 1 to b, joint 2 to a
      {3, u"M11\r\nG01A20.0000F250\r\nM10\r\n\r\nG01W10.0000F250\r\n\r\n"},
      {0, u""},
      {-1, u""},
  };
  for (const auto& [joints, expected] : cases) {
    record.NumberJoints = joints;
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.MoveWrist(10.0, 20.0, o); }), (TextResult{S_OK, expected}))
        << joints;
  }
}

TEST_F(ControllerTest, MoveTableNormalisesTheAngle) {
  struct Case {
    double a, minW, maxW;
    int32_t axis;
    std::u16string unlock, lock;
    TextResult expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {-90, 0, 0, 1, u"M11", u"M10", {S_OK, u"M11\r\nG01B270.0000F50.0000\r\nM10"}},
      {-90, 0, 0, 0, u"", u"", {S_OK, u"G01A270.0000F50.0000\r\n"}},
      {735, 0, 0, 2, u"", u"", {S_OK, u"G01C15.0000F50.0000\r\n"}},
      {360, 0, 0, 0, u"", u"", {S_OK, u"G01A360.0000F50.0000\r\n"}},
      {-190, -180, 180, 0, u"", u"", {S_OK, u"G01A170.0000F50.0000\r\n"}},
      {20, -10, 10, 0, u"M11", u"M10", {E_FAIL, u""}},  // the range misses 20 + k * 360
      {nan, 0, 0, 0, u"", u"", {E_FAIL, u""}},
      {inf, 0, 0, 0, u"", u"", {E_FAIL, u""}},  // an infinite angle has no place in the cycle
      // Wide or infinite limits, and angles of many turns, normalise like any other.
      {45, -1e10, 1e10, 0, u"", u"", {S_OK, u"G01A45.0000F50.0000\r\n"}},
      {45, -inf, inf, 0, u"", u"", {S_OK, u"G01A45.0000F50.0000\r\n"}},
      {45, 0, inf, 0, u"", u"", {S_OK, u"G01A45.0000F50.0000\r\n"}},
      {-45, 0, inf, 0, u"", u"", {S_OK, u"G01A315.0000F50.0000\r\n"}},
      {45, -inf, 10, 0, u"", u"", {S_OK, u"G01A-315.0000F50.0000\r\n"}},
      {2e10, -1e10, 1e10, 0, u"", u"", {S_OK, u"G01A9999999920.0000F50.0000\r\n"}},
      {2e9, 0, 0, 0, u"", u"", {S_OK, u"G01A200.0000F50.0000\r\n"}},
      {-2e9, 0, 0, 0, u"", u"", {S_OK, u"G01A160.0000F50.0000\r\n"}},
      {1e20, 0, 0, 0, u"", u"", {S_OK, u"G01A280.0000F50.0000\r\n"}},
      {-1e20, 0, 0, 0, u"", u"", {S_OK, u"G01A80.0000F50.0000\r\n"}},
      {1e300, 0, 0, 0, u"", u"", {S_OK, u"G01A360.0000F50.0000\r\n"}},  // 1e300 is a whole number of turns
      {20, nan, nan, 0, u"", u"", {S_OK, u"G01A20.0000F50.0000\r\n"}},  // NaN limits are unset: 0 to 360
  };
  Attach();
  for (const Case& c : cases) {
    record.MinWLimit = c.minW;
    record.MaxWLimit = c.maxW;
    record.TableAxis = c.axis;
    record.UnlockTable = c.unlock;
    record.LockTable = c.lock;
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.MoveTable(c.a, 50.0, o); }), c.expected) << c.a;
  }
}

TEST_F(ControllerTest, MoveTablesChoosesTheTable) {
  record.MinWLimit = -10;
  record.MaxWLimit = 10;
  record.UnlockTable = u"M11";
  record.LockTable = u"M10";
  record.UnlockTable2 = u"M13";
  record.LockTable2 = u"M12";
  record.TableAxis = 0;
  record.Table2Axis = 2;
  Attach();
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.MoveTables(-90, 5, 1, o); }),
            (TextResult{S_OK, u"M13\r\nG01C270.0000F5.0000\r\nM12\r\n"}));  // V limits unset: 0 to 360
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.MoveTables(-355, 5, 0, o); }),
            (TextResult{S_OK, u"M11\r\nG01A5.0000F5.0000\r\nM10\r\n"}));
  // A negative t takes the texts of table 1 but the limits of table 2.
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.MoveTables(-90, 5, -3, o); }),
            (TextResult{S_OK, u"M11\r\nG01A270.0000F5.0000\r\nM10\r\n"}));
  record.MinVLimit = 100;
  record.MaxVLimit = 200;
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.MoveTables(-90, 5, 7, o); }), (TextResult{E_FAIL, u""}));
}

// A dialect that changes only the rotary move template: MoveTable picks it up.
class RotaryDialect : public CController {
 public:
  HRESULT DefaultMoveRotary(INT axisID, BSTR* pResult) override {
    return platform::ReturnBstr(pResult, axisID == 1 ? u"ROT B=%.1f F=%.0f;" : u"ROT %s %d");
  }
};

TEST_F(ControllerTest, MoveTableUsesTheDialectsRotaryTemplate) {
  RotaryDialect dialect;
  record.TableAxis = 1;
  ASSERT_EQ(dialect.SetMachineDef(machines::AddressOf(&record)), S_OK);
  EXPECT_EQ(CallText([&](BSTR* o) { return dialect.MoveTable(45.25, 99.6, o); }),
            (TextResult{S_OK, u"ROT B=45.2 F=100;"}));
  record.TableAxis = 0;  // a template whose conversions do not fit the numbers stays harmless
  EXPECT_EQ(CallText([&](BSTR* o) { return dialect.MoveTable(45.25, 99.6, o); }).hr, S_OK);
}

TEST(WorkOffsetTest, WorkOffsetVariableOfEachDesignation) {
  const std::pair<std::u16string, int32_t> cases[] = {
      {u"G54", 5221},       {u"G59", 5321},         {u"G55", 5241},       {u"G54.1 P1", 7001},
      {u"G54.1P48", 7941},  {u"G54.1 P49", 14961},  {u"G54.1 P300", 19981}, {u"G54.1 P0", 5221},
      {u"G54.1 P301", 5221}, {u"g54.1 p2", 7021},   {u"G54.1   P  +5", 7081}, {u"G54.1 P-1", 5221},
      {u"G53", 5221},       {u"G60", 5221},         {u"", 5221},          {u"G 55", 5241},
      {u"G54.1", 5221},     {u"G54.1 PX", 5221},
  };
  CController controller;
  for (const auto& [text, variable] : cases)
    EXPECT_EQ(controller.WorkOffsetVariable(text), variable) << std::string(text.begin(), text.end());
  EXPECT_EQ(WorkOffsetBase(-1), 0);
  EXPECT_EQ(WorkOffsetBase(306), 0);
  EXPECT_EQ(WorkOffsetFirstVariable(306), 5221);
}

TEST_F(ControllerTest, WorkOffsetAddressesAddTheAxisPositions) {
  struct Case {
    std::u16string axes, work;
    std::array<LONG, 6> expected;
  };
  const Case cases[] = {
      {u"XYZABC", u"G55", {5241, 5242, 5243, 5244, 5245, 5246}},
      {u"XYZABC", u"G54.1 P1", {7001, 7002, 7003, 7004, 7005, 7006}},
      {u"XYZABC", u"G54.1 P48", {7941, 7942, 7943, 7944, 7945, 7946}},
      {u"XYZABC", u"G54.1 P49", {14961, 14962, 14963, 14964, 14965, 14966}},
      {u"XYZABC", u"G54.1P300", {19981, 19982, 19983, 19984, 19985, 19986}},
      {u"XYZABC", u"G54.1 P301", {5221, 5222, 5223, 5224, 5225, 5226}},
      {u"XYZ", u"G54", {5221, 5222, 5223, 0, 0, 0}},
      {u"ZXbC", u"G56", {5262, 0, 5261, 0, 0, 5264}},
  };
  for (const Case& c : cases) {
    record.AxesMapString = c.axes;
    Attach();
    std::array<LONG, 6> v{};
    EXPECT_EQ(controller.WorkOffsetAddresses(c.work, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), S_OK);
    EXPECT_EQ(v, c.expected) << std::string(c.work.begin(), c.work.end());
  }
}

TEST_F(ControllerTest, WaitLocalVariableZeroNumbersItsLabels) {
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.WaitLocalVariableZero(500, o); }),
            (TextResult{S_OK, u"N1\r\nG4P100\r\nIF[#500 GT 0] GOTO 1\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.WaitLocalVariableZero(500, o); }),
            (TextResult{S_OK, u"N2\r\nG4P100\r\nIF[#500 GT 0] GOTO 2\r\n"}));
  EXPECT_EQ(controller.WaitLocalVariableZero(500, nullptr), E_POINTER);
  EXPECT_EQ(controller.NextLabel(), 3);  // a refused call takes no label
}

TEST_F(ControllerTest, FlagsOfTheRecordFamily) {
  Attach();
  struct Case {
    int32_t family, probingAxes;
    LONG drop, intoPart;
  };
  const Case cases[] = {{2, 1, 1, 0}, {2, 0, 0, 0}, {4, 3, 0, 0}, {8, 1, 0, 1}, {64, 1, 0, 1}};
  for (const Case& c : cases) {
    record.MacroType = c.family;
    record.NumProbingAxes = c.probingAxes;
    LONG drop = -1, intoPart = -1;
    EXPECT_EQ(controller.DropIsNeeded(&drop), S_OK);
    EXPECT_EQ(controller.MeasureIntoPartNeeded(&intoPart), S_OK);
    EXPECT_EQ(drop, c.drop) << c.family;
    EXPECT_EQ(intoPart, c.intoPart) << c.family;
  }
  INT type = -1;
  EXPECT_EQ(controller.PointReturnType(&type), S_OK);
  EXPECT_EQ(type, 0);
  BSTR text = reinterpret_cast<BSTR>(&type);
  EXPECT_EQ(controller.Synchronize(&text), E_NOTIMPL);
  EXPECT_EQ(text, nullptr);
}

// Every operation with a string result refuses a null output, and those that read
// the record refuse to run without one.
TEST(ControllerArgumentsTest, NullOutputsAndMissingRecord) {
  double p[3] = {};
  struct Case {
    const char* name;
    TextOp op;
    bool needsRecord;
  };
  const Case cases[] = {
      {"PlaneYZ", [](CController& c, BSTR* o) { return c.DefaultPlaneYZ(o); }, false},
      {"EndProgram", [](CController& c, BSTR* o) { return c.DefaultEndProgram(o); }, true},
      {"ExecuteEnd", [](CController& c, BSTR* o) { return c.DefaultExecuteEnd(o); }, true},
      {"MeasurePointBCTP", [](CController& c, BSTR* o) { return c.DefaultMeasurePointBCTP(o); }, true},
      {"MeasurePointBCTPXY", [](CController& c, BSTR* o) { return c.DefaultMeasurePointBCTPXY(o); }, true},
      {"MeasurePointBCTPZ", [](CController& c, BSTR* o) { return c.DefaultMeasurePointBCTPZ(o); }, true},
      {"MoveRotary", [](CController& c, BSTR* o) { return c.DefaultMoveRotary(0, o); }, false},
      {"ProgId", [](CController& c, BSTR* o) { return c.DefaultProgId(u"O1", o); }, false},
      {"LoadProbe", [](CController& c, BSTR* o) { return c.DefaultLoadProbe(1, o); }, false},
      {"ToolOffset", [](CController& c, BSTR* o) { return c.DefaultToolOffset(1, 0, 0, 0, o); }, false},
      {"DisableProbe", [](CController& c, BSTR* o) { return c.DefaultDisableProbe(o); }, true},
      {"EnableProbe", [](CController& c, BSTR* o) { return c.DefaultEnableProbe(o); }, true},
      {"InchMMTest", [](CController& c, BSTR* o) { return c.DefaultInchMMTest(o); }, true},
      {"WorkOffsetName", [](CController& c, BSTR* o) { return c.DefaultWorkOffsetName(u"G54", o); }, false},
      {"ProtectedBCMove", [](CController& c, BSTR* o) { return c.DefaultProtectedBCMoveXYZ(o); }, true},
      {"WorkOffset", [](CController& c, BSTR* o) { return c.DefaultWorkOffset(o); }, true},
      {"TempComp", [](CController& c, BSTR* o) { return c.DefaultTempComp(u"20", o); }, true},
      {"ProgramHeader", [](CController& c, BSTR* o) { return c.ProgramHeader(u"O1", u"C", o); }, false},
      {"ProgramName", [](CController& c, BSTR* o) { return c.ProgramName(u"P", o); }, true},
      {"Evaluate", [](CController& c, BSTR* o) { return c.Evaluate(1, 2, o); }, true},
      {"AlignmentID", [](CController& c, BSTR* o) { return c.AlignmentID(1, 2, o); }, true},
      {"ProbeRadiusID", [](CController& c, BSTR* o) { return c.ProbeRadiusID(u"P", u"T", o); }, true},
      {"Comment", [](CController& c, BSTR* o) { return c.Comment(u"C", o); }, false},
      {"UpdateLineTerminator", [](CController& c, BSTR* o) { return c.UpdateLineTerminator(u"A", o); }, true},
      {"OutputStoredPointBC", [](CController& c, BSTR* o) { return c.OutputStoredPointBC(1, 2, 3, o); }, true},
      {"CircularMove", [&](CController& c, BSTR* o) { return c.CircularMove(3, p, p, p, 3, 1.0, o); }, false},
      {"MoveWrist", [](CController& c, BSTR* o) { return c.MoveWrist(1, 2, o); }, true},
      {"MoveTable", [](CController& c, BSTR* o) { return c.MoveTable(1, 2, o); }, true},
      {"MoveTables", [](CController& c, BSTR* o) { return c.MoveTables(1, 2, 1, o); }, true},
      {"SetLocalVariable", [](CController& c, BSTR* o) { return c.SetLocalVariable(1, 2, o); }, false},
      {"IncrLocalVariable", [](CController& c, BSTR* o) { return c.IncrLocalVariable(1, o); }, false},
      {"MoveTo", [](CController& c, BSTR* o) { return c.MoveTo(1, 2, 3, 4, 1, o); }, true},
      {"Measure", [](CController& c, BSTR* o) { return c.Measure(1, 2, 3, 0, 0, 1, 4, 0, 0, 0, o); }, true},
      {"MeasureEdge", [](CController& c, BSTR* o) { return c.MeasureEdge(1, 2, 3, 0, 0, 1, 4, 0, 0, 0, o); }, true},
      {"MeasureEdgeSurface",
       [](CController& c, BSTR* o) { return c.MeasureEdgeSurface(1, 2, 3, 0, 0, 1, 4, 0, 0, 0, o); }, true},
      {"PromptTraceField", [](CController& c, BSTR* o) { return c.PromptTraceField(u"P", 1, 2, o); }, true},
      {"LoadProbeString", [](CController& c, BSTR* o) { return c.get_LoadProbeString(o); }, true},
      {"ProgramStartString", [](CController& c, BSTR* o) { return c.get_ProgramStartString(o); }, true},
      {"EnableProbeString", [](CController& c, BSTR* o) { return c.get_EnableProbeString(o); }, true},
  };
  machines::MachineDefinition record;
  for (const Case& c : cases) {
    CController unattached;
    TextResult detached = CallText([&](BSTR* o) { return c.op(unattached, o); });
    EXPECT_EQ(detached.hr, c.needsRecord ? E_POINTER : S_OK) << c.name;
    CController attached;
    ASSERT_EQ(attached.SetMachineDef(machines::AddressOf(&record)), S_OK);
    EXPECT_EQ(c.op(attached, nullptr), E_POINTER) << c.name;
  }
  CController unattached;
  EXPECT_EQ(unattached.MeasureEdge(1, 2, 3, 0, 0, 1, 4, 0, 0, 0, nullptr), E_POINTER);
  EXPECT_EQ(unattached.EdgeMode(), 0);  // a refused call changes no state

  LONG l[6];
  UINT u[4];
  double d;
  EXPECT_EQ(unattached.WorkOffsetAddresses(u"G54", &l[0], &l[1], &l[2], &l[3], &l[4], nullptr), E_POINTER);
  EXPECT_EQ(unattached.DefaultMeasurementAddress(&u[0], &u[1], nullptr), E_POINTER);
  EXPECT_EQ(unattached.DefaultUnits(1, &u[0], &d, nullptr), E_POINTER);
  EXPECT_EQ(unattached.DefaultUnits(1, &u[0], &d, &u[1]), E_POINTER);  // no record
  EXPECT_EQ(unattached.DefaultToolCompensationAddress(0, &u[0], &u[1], &u[2], nullptr), E_POINTER);
  EXPECT_EQ(unattached.DefaultVariablesAddressRange(&l[0], nullptr), E_POINTER);
  EXPECT_EQ(unattached.DefaultProbeRadiusAddress(nullptr), E_POINTER);
  EXPECT_EQ(unattached.DropIsNeeded(&l[0]), E_POINTER);
  EXPECT_EQ(unattached.MeasureIntoPartNeeded(&l[0]), E_POINTER);
  EXPECT_EQ(unattached.PointReturnType(nullptr), E_POINTER);
  EXPECT_EQ(unattached.DefaultPrecision(&u[0], &u[1]), E_POINTER);
  EXPECT_EQ(unattached.DefaultInterfaceConnection(reinterpret_cast<BSTR*>(&l[0])), E_POINTER);
}

}  // namespace
}  // namespace kolvane::generation::testing

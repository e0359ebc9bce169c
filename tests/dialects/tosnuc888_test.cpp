// CTosnuc888: the OT output records, the single-axis measurement, the H901 to H999
// work offsets kept in the dialect text, the program frame and the defaults.
#include "dialects/tosnuc888.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "interactive/interactive_tosnuc888.h"
#include "platform/user_message.h"
#include "tests/interactive/channel_fixture.h"
#include "tests/generation/controller_fixture.h"

namespace kolvane::dialects {
namespace {

using generation::testing::CallText;
using generation::testing::TextResult;
using Tosnuc888Test = generation::testing::ControllerFixture<CTosnuc888>;

using TextOp = std::function<HRESULT(CTosnuc888&, BSTR*)>;
struct TextCase {
  const char* name;
  TextOp op;
  std::u16string expected;
};

TEST_F(Tosnuc888Test, ConstructionAndAttach) {
  LONG families = 0, axes = 0;
  ASSERT_EQ(controller.get_MacroTypes(&families), S_OK);
  EXPECT_EQ(families, 1);
  EXPECT_EQ(controller.FamilyName(), u"Fanuc");
  EXPECT_EQ(controller.SetMachineDef(nullptr), E_POINTER);  // before anything is created
  EXPECT_EQ(controller.Channel(), nullptr);
  record.MacroType = 4;
  Attach();
  EXPECT_EQ(record.MacroType, 1);  // the only family the dialect supports
  ASSERT_EQ(controller.get_ProbingAxes(&axes), S_OK);
  EXPECT_EQ(axes, 4);
}

TEST_F(Tosnuc888Test, RecordsAndStatements) {
  record.MachineID = 5;
  Attach();
  const TextCase cases[] = {
      {"ExecuteEnd", [](CTosnuc888& c, BSTR* o) { return c.DefaultExecuteEnd(o); },
       u"[OT,1(3 5)V0,1]\r\n[OT,1(9 5)V0,1]\r\n"},
      {"Evaluate", [](CTosnuc888& c, BSTR* o) { return c.Evaluate(-1, 2147483647, o); },
       u"[OT,1(4 5)V0,1,(-1 2147483647)V0,1]\r\n"},
      {"AlignmentID", [](CTosnuc888& c, BSTR* o) { return c.AlignmentID(1, 2, o); },
       u"[OT,1(13 5)V0,1,(1 2)V0,1]\r\n"},
      {"ProbeRadiusID writes no file names",
       [](CTosnuc888& c, BSTR* o) { return c.ProbeRadiusID(u"PROBE.PRB", u"TIP)]\r\n", o); },
       u"[SV,V1=V4402/2.0]\r\n[OT,1(11 5 P T )V1,45]\r\n"
       u"[OT,1(12 5 P T )V4403,45,( )V4404,45,( )V4401,45,( )V1,45]\r\n"},
      {"Comment", [](CTosnuc888& c, BSTR* o) { return c.Comment(u"HOLE 1", o); }, u"(HOLE 1)\r\n"},
      {"ProgramNumber", [](CTosnuc888& c, BSTR* o) { return c.ProgramNumber(1234, o); }, u"O1234"},
      {"OutputStoredPointBC", [](CTosnuc888& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 2, o); },
       u"[OT,1(10 5 7)V0,1,(9 2 )V124,45,( )V125,45,( )V126,45,( 0.0)V0,1,( 0.0)V0,1]\r\n"},
      // The record is wrapped whole, as one comment on one line.
      {"PromptTraceField", [](CTosnuc888& c, BSTR* o) { return c.PromptTraceField(u"TURN PART", 1, -2, o); },
       u"([OT,1[20 5 1 -2 TURN PART])\r\n"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(CallText([&](BSTR* o) { return c.op(controller, o); }), (TextResult{S_OK, c.expected})) << c.name;
}

TEST_F(Tosnuc888Test, OutputStoredPointBCTables) {
  record.MachineID = 3;
  Attach();
  struct Case {
    int32_t table1, table2;
    std::u16string tail;
  };
  const Case cases[] = {
      {0, 0, u",( 0.0)V0,1,( 0.0)V0,1]\r\n"},
      {5061, 0, u",( )V5061,45,( 0.0)V0,1]\r\n"},
      {-4, 5062, u",( 0.0)V0,1,( )V5062,45]\r\n"},
      {1, 1, u",( )V1,45,( )V1,45]\r\n"},
  };
  for (const Case& c : cases) {
    record.TableAddress = c.table1;
    record.Table2Address = c.table2;
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.OutputStoredPointBC(7, 9, 2, o); }),
              (TextResult{S_OK, u"[OT,1(10 3 7)V0,1,(9 2 )V124,45,( )V125,45,( )V126,45" + c.tail}))
        << c.table1 << " " << c.table2;
  }
}

TEST_F(Tosnuc888Test, ProgramNameIsSentInPieces) {
  struct Case {
    int32_t interfaceType, units;
    std::u16string name, expected;
  };
  const Case cases[] = {
      {1, 1, u"AB", u"[OT,1(97 5)V0,1(1 5 M)V0,1]\r\n[OT,1(98 5)V0,1(00410042)V0,1]\r\n"},
      {16, 0, u"AB",
       u"[OT,1(START)V0,1]\r\n[OT,1(97 5)V0,1(1 5 I)V0,1]\r\n[OT,1(98 5)V0,1(00410042)V0,1]\r\n"},
      {1, 1, u"ABCDE",
       u"[OT,1(97 5)V0,1(1 5 M)V0,1]\r\n[OT,1(97 5)V0,1(0041004200430044)V0,1]\r\n"
       u"[OT,1(98 5)V0,1(0045)V0,1]\r\n"},
      // Exactly 16 digits: one name piece.
      {1, 1, u"ABCD", u"[OT,1(97 5)V0,1(1 5 M)V0,1]\r\n[OT,1(98 5)V0,1(0041004200430044)V0,1]\r\n"},
      {1, 1, u"", u"[OT,1(97 5)V0,1(1 5 M)V0,1]\r\n"},
      // Hexadecimal text carries any character safely.
      {1, 1, u")\r", u"[OT,1(97 5)V0,1(1 5 M)V0,1]\r\n[OT,1(98 5)V0,1(0029000d)V0,1]\r\n"},
  };
  for (const Case& c : cases) {
    record.MachineID = 5;
    record.InterfaceType = c.interfaceType;
    record.Units = c.units;
    Attach();
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProgramName(c.name, o); }), (TextResult{S_OK, c.expected}));
  }
}

TEST_F(Tosnuc888Test, ProgramHeader) {
  struct Case {
    int32_t units;
    std::u16string name, comment, expected;
  };
  const Case cases[] = {
      {1, u"O1234", u" first ",
       u"O1234\r\n( PROGRAM 1234 )\r\n(first)\r\nG71\r\nG90\r\nG80\r\nG40\r\nG17\r\nG73Z[V1203]\r\n"},
      {0, u"O1234", u"   ", u"O1234\r\n( PROGRAM 1234 )\r\nG70\r\nG90\r\nG80\r\nG40\r\nG17\r\nG73Z[V1203]\r\n"},
      // Short names: nothing is read outside the text.
      {1, u"O", u"", u"O\r\n( PROGRAM  )\r\nG71\r\nG90\r\nG80\r\nG40\r\nG17\r\nG73Z[V1203]\r\n"},
      {1, u"", u"", u"\r\n( PROGRAM  )\r\nG71\r\nG90\r\nG80\r\nG40\r\nG17\r\nG73Z[V1203]\r\n"},
      // The comment is made one safe comment.
      {1, u"O1", u"a) G0 Z-5 (\r\nb",
       u"O1\r\n( PROGRAM 1 )\r\n(a] G0 Z-5 [ b)\r\nG71\r\nG90\r\nG80\r\nG40\r\nG17\r\nG73Z[V1203]\r\n"},
  };
  for (const Case& c : cases) {
    record.Units = c.units;
    Attach();
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProgramHeader(c.name, c.comment, o); }),
              (TextResult{S_OK, c.expected}));
  }
}

TEST_F(Tosnuc888Test, EndProgram) {
  struct Case {
    int32_t interfaceType;
    std::u16string disable, end, expected;
  };
  const Case cases[] = {
      {1, u"M5", u"M30", u"N9999\r\nM5\r\nM30\r\n"},
      {16, u"M5", u"M30", u"N9999\r\n[OT,1(END)V0,1]\r\nM5\r\nM30\r\n"},
      {1, u"", u"", u"N9999\r\n"},
      {16, u"", u"M02", u"N9999\r\n[OT,1(END)V0,1]\r\nM02\r\n"},
  };
  for (const Case& c : cases) {
    record.InterfaceType = c.interfaceType;
    record.DisableProbeString = c.disable;
    record.ProgramEndString = c.end;
    Attach();
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{S_OK, c.expected}));
  }
}

TEST_F(Tosnuc888Test, DefaultTexts) {
  Attach();
  const TextCase cases[] = {
      {"InchMMTest", [](CTosnuc888& c, BSTR* o) { return c.DefaultInchMMTest(o); }, u""},
      {"WorkOffsetString", [](CTosnuc888& c, BSTR* o) { return c.DefaultWorkOffsetString(o); }, u""},
      {"LoadProbe", [](CTosnuc888& c, BSTR* o) { return c.DefaultLoadProbe(5, o); }, u"T10005\r\nM06\r\nG43H5\r\n"},
      {"LoadProbe negative", [](CTosnuc888& c, BSTR* o) { return c.DefaultLoadProbe(-3, o); },
       u"T9997\r\nM06\r\nG43H-3\r\n"},
      {"ToolOffset", [](CTosnuc888& c, BSTR* o) { return c.DefaultToolOffset(5, 1, 0, 2000, o); }, u""},
      {"EnableProbe", [](CTosnuc888& c, BSTR* o) { return c.DefaultEnableProbe(o); }, u""},
      {"DisableProbe", [](CTosnuc888& c, BSTR* o) { return c.DefaultDisableProbe(o); }, u""},
      {"MeasurePointBCTPZ", [](CTosnuc888& c, BSTR* o) { return c.DefaultMeasurePointBCTPZ(o); },
       u"G201Z%zR%rQ1F%f"},
      {"ProtectedMove", [](CTosnuc888& c, BSTR* o) { return c.DefaultProtectedBCMoveXYZ(o); },
       u"G01X%xY%yZ%zF%v"},
      {"UnprotectedMove", [](CTosnuc888& c, BSTR* o) { return c.DefaultUnprotectedBCMoveXYZ(o); },
       u"G01X%xY%yZ%zF%v"},
      {"CW", [](CTosnuc888& c, BSTR* o) { return c.DefaultCWCircularBCMoveXYZ(o); }, u"G02X%xY%yI%iJ%jF%v"},
      {"CCW", [](CTosnuc888& c, BSTR* o) { return c.DefaultCCWCircularBCMoveXYZ(o); }, u"G03X%xY%yI%iJ%jF%v"},
      {"MoveRotary A", [](CTosnuc888& c, BSTR* o) { return c.DefaultMoveRotary(0, o); }, u"G0A%.4f\r\n"},
      {"MoveRotary B", [](CTosnuc888& c, BSTR* o) { return c.DefaultMoveRotary(1, o); }, u"G0B%.4f\r\n"},
      {"MoveRotary C", [](CTosnuc888& c, BSTR* o) { return c.DefaultMoveRotary(2, o); }, u"G0C%.4f\r\n"},
      // Any other axis code is C, as the record's table axes read.
      {"MoveRotary other", [](CTosnuc888& c, BSTR* o) { return c.DefaultMoveRotary(7, o); }, u"G0C%.4f\r\n"},
      {"MoveRotary negative", [](CTosnuc888& c, BSTR* o) { return c.DefaultMoveRotary(-1, o); }, u"G0C%.4f\r\n"},
      {"ProgId", [](CTosnuc888& c, BSTR* o) { return c.DefaultProgId(u"  O12 x ", o); }, u"O12 x"},
      {"ProgId blank", [](CTosnuc888& c, BSTR* o) { return c.DefaultProgId(u"   ", o); }, u""},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(CallText([&](BSTR* o) { return c.op(controller, o); }), (TextResult{S_OK, c.expected})) << c.name;
}

TEST_F(Tosnuc888Test, DefaultNumbers) {
  Attach();
  UINT x = 0, y = 0, z = 0;
  ASSERT_EQ(controller.DefaultMeasurementAddress(&x, &y, &z), S_OK);
  EXPECT_EQ(x, 4000u);
  EXPECT_EQ(y, 4001u);
  EXPECT_EQ(z, 4002u);
  EXPECT_EQ(controller.DefaultMeasurementAddress(&x, nullptr, &z), E_POINTER);
  INT radius = 0;
  ASSERT_EQ(controller.DefaultProbeRadiusAddress(&radius), S_OK);
  EXPECT_EQ(radius, 4402);
  UINT macro = 9, address = 9;
  double expected = 9;
  ASSERT_EQ(controller.DefaultUnits(1, &macro, &expected, &address), S_OK);
  EXPECT_EQ(macro, 0u);
  EXPECT_EQ(address, 1u);
  EXPECT_EQ(expected, 1.0);
  ASSERT_EQ(controller.DefaultUnits(0, &macro, &expected, &address), S_OK);
  EXPECT_EQ(expected, 0.0);
  EXPECT_EQ(controller.DefaultUnits(0, &macro, nullptr, &address), E_POINTER);
  LONG flag = 0;
  INT type = 0;
  ASSERT_EQ(controller.DropIsNeeded(&flag), S_OK);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(controller.PointReturnType(&type), S_OK);
  EXPECT_EQ(type, 2);
}

TEST_F(Tosnuc888Test, WhatTheDialectLacks) {
  Attach();
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultMeasurePointBCTP(o); }),
            (TextResult{E_NOTIMPL, u""}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultMeasurePointBCTPXY(o); }),
            (TextResult{E_NOTIMPL, u""}));
  EXPECT_EQ(controller.DefaultMeasurePointBCTP(nullptr), E_POINTER);
  EXPECT_EQ(controller.DefaultMeasurePointBCTPXY(nullptr), E_POINTER);
  // A tool number whose T word leaves 32 bits.
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultLoadProbe(INT_MAX - 5, o); }),
            (TextResult{E_FAIL, u""}));
}

TEST_F(Tosnuc888Test, MoveTableUsesTheRotaryTemplate) {
  record.TableAxis = 1;
  record.UnlockTable = u"M11";
  record.LockTable = u"M10";
  Attach();
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.MoveTable(-90.0, 50.0, o); }),
            (TextResult{S_OK, u"M11\r\nG0B270.0000\r\nM10"}));
  record.TableAxis = 5;
  record.LockTable = u"";
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.MoveTable(10.0, 50.0, o); }),
            (TextResult{S_OK, u"M11\r\nG0C10.0000\r\n"}));
}

struct MeasureCase {
  const char* name;
  int32_t units;
  std::u16string templ;
  double x, y, z, dx, dy, dz, speed, prehit;
  INT measType;
  std::u16string expected;
};

TEST_F(Tosnuc888Test, MeasureSingleAxis) {
  const std::u16string dflt = u"G201Z%zR%rQ1F%f";
  const MeasureCase cases[] = {
      {"axis 0, default template, millimetre", 1, dflt, 10, 20, 30, -1, 0, 0, 100, 2, 1,
       u"G200X10.0000Y20.0000Z30.0000Q1\r\nG201X-1R3.000Q1F100.0"},
      {"axis 1, positive", 1, dflt, 0, 0, 0, 0, 0.5, 0, 100, 2, 5,
       u"G200X0.0000Y0.0000Z0.0000Q1\r\nG201Y1R2.500Q1F100.0"},
      {"axis 2 keeps its Z", 1, dflt, 1, 2, 3, 0, 0, -1, 80, 1, 9,
       u"G200X1.0000Y2.0000Z3.0000Q1\r\nG201Z-1R2.000Q1F80.0"},
      {"a zero direction counts as negative", 0, dflt, 0, 0, 0, 0, 0, 0, 20, 0.1, 1,
       u"G200X0.0000Y0.0000Z0.0000Q1\r\nG201X-1R0.1000Q1F20.00"},
      {"upper-case tokens and letters, lower-case z too", 0, u"G201Z%Z R%R F%F V%V z%x\r\n", -1.5, 0, 0, 2, 0,
       0, 15.5, 0.25, 1, u"G200X-1.5000Y0.0000Z0.0000Q1\r\nG201X1 R2.2500 F15.50 V15.50 X%x\r\n"},
      {"axis 3 uses dz and keeps the letters", 1, dflt, 0, 0, 0, 5, 5, 0.5, 100, 2, 13,
       u"G200X0.0000Y0.0000Z0.0000Q1\r\nG201Z1R2.500Q1F100.0"},
  };
  for (const MeasureCase& c : cases) {
    record.Units = c.units;
    record.ReqMeasStringZ = c.templ;
    Attach();
    EXPECT_EQ(CallText([&](BSTR* o) {
                return controller.Measure(c.x, c.y, c.z, c.dx, c.dy, c.dz, c.speed, c.prehit, 7.0, c.measType, o);
              }),
              (TextResult{S_OK, c.expected}))
        << c.name;
  }
}

TEST_F(Tosnuc888Test, MeasureRefusesOtherModes) {
  record.ReqMeasStringZ = u"G201Z%zR%rQ1F%f";
  Attach();
  for (INT measType : {0, 2, 3, 4, 6, -1, -3})
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.Measure(1, 2, 3, 0, 0, 1, 100, 2, 2, measType, o); }),
              (TextResult{E_FAIL, u""}))
        << measType;
}

TEST_F(Tosnuc888Test, WorkOffsetNameAndWorkOffset) {
  record.MachineID = 5;
  Attach();
  struct Case {
    std::u16string wofn, name, offset;
  };
  const Case cases[] = {
      {u" h905 ", u"G57 h905 \r\n", u"[OT,1(7 5 )V3021,45,( )V3022,45,( )V3023,45]\r\n"},
      {u"H901", u"G57H901\r\n", u"[OT,1(7 5 )V3001,45,( )V3002,45,( )V3003,45]\r\n"},
      {u"H902", u"G57H902\r\n", u"[OT,1(7 5 )V3006,45,( )V3007,45,( )V3008,45]\r\n"},
      {u"H999", u"G57H999\r\n", u"[OT,1(7 5 )V3491,45,( )V3492,45,( )V3493,45]\r\n"},
      {u"G54", u"G54\r\n", u""},
      {u"H900", u"G57H900\r\n", u""},
      {u"H1000", u"G57H1000\r\n", u""},
      {u"H", u"G57H\r\n", u""},
      {u"", u"\r\n", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultWorkOffsetName(c.wofn, o); }),
              (TextResult{S_OK, c.name}));
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultWorkOffset(o); }), (TextResult{S_OK, c.offset}))
        << "after " << c.name.size();
  }
}

// The channel reads the record the controller works on now, and a refused
// correction leaves the controller's channel status at -63.
TEST_F(Tosnuc888Test, CorrectionsFollowTheAttachedRecord) {
  interactive::testing::TempDir dir;
  const std::u16string file = (dir.path() / "WO.NC").u16string();
  record.Units = 1;
  Attach();
  ASSERT_NE(dynamic_cast<interactive::CInteractiveTosnuc888*>(controller.Channel()), nullptr);
  machines::MachineDefinition inch;
  inch.Units = 0;
  ASSERT_EQ(controller.SetMachineDef(machines::AddressOf(&inch)), S_OK);
  ASSERT_EQ(controller.UpdateWorkOffset(u"H905", u"P", file, 0, 0, 0, 0, 0, 0.25), S_OK);
  EXPECT_EQ(interactive::testing::ReadFile(dir.path() / "WO.NC"), "P\r\nG70G90\r\n[SV, V3021 = V3021 + 0.25000]\r\n");
  EXPECT_EQ(controller.UpdateWorkOffset(u"H900", u"P", file, 0, 0, 0, 0, 0, 0.25), E_FAIL);
  EXPECT_EQ(controller.InteractiveUpdateStatus(), generation::kChannelFailureStatus);
  Attach();
}

TEST_F(Tosnuc888Test, CircularMoveWritesTheCentre) {
  Attach();
  double start[3] = {0, 5, 0}, centre[3] = {5, 5, 1}, end[3] = {10, 5, 0};
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.CircularMove(3, start, centre, end, 3, 200, o); }),
            (TextResult{S_OK, u"G17G03X10.00000Y5.00000I5.00000J5.00000F200.0\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.CircularMove(3, start, centre, end, -2, 200, o); }),
            (TextResult{S_OK, u"G18G02X10.00000Z0.00000I5.00000K1.00000F200.0\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.CircularMove(3, start, centre, end, 1, 200, o); }),
            (TextResult{S_OK, u"G19G03Z0.00000Y5.00000K1.00000J5.00000F200.0\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.CircularMove(3, start, centre, end, 4, 200, o); }),
            (TextResult{S_OK, u""}));
}

TEST_F(Tosnuc888Test, WithoutRecordOrOutput) {
  const TextCase cases[] = {
      {"ExecuteEnd", [](CTosnuc888& c, BSTR* o) { return c.DefaultExecuteEnd(o); }, u""},
      {"EndProgram", [](CTosnuc888& c, BSTR* o) { return c.DefaultEndProgram(o); }, u""},
      {"InchMMTest", [](CTosnuc888& c, BSTR* o) { return c.DefaultInchMMTest(o); }, u""},
      {"WorkOffset", [](CTosnuc888& c, BSTR* o) { return c.DefaultWorkOffset(o); }, u""},
      {"ProgramName", [](CTosnuc888& c, BSTR* o) { return c.ProgramName(u"A", o); }, u""},
      {"ProgramHeader", [](CTosnuc888& c, BSTR* o) { return c.ProgramHeader(u"O1", u"", o); }, u""},
      {"Evaluate", [](CTosnuc888& c, BSTR* o) { return c.Evaluate(1, 2, o); }, u""},
      {"OutputStoredPointBC", [](CTosnuc888& c, BSTR* o) { return c.OutputStoredPointBC(1, 2, 3, o); }, u""},
      {"Measure", [](CTosnuc888& c, BSTR* o) { return c.Measure(0, 0, 0, 1, 0, 0, 1, 1, 1, 1, o); }, u""},
      {"PromptTraceField", [](CTosnuc888& c, BSTR* o) { return c.PromptTraceField(u"A", 1, 2, o); }, u""},
  };
  CTosnuc888 detached;
  Attach();
  for (const TextCase& c : cases) {
    EXPECT_EQ(CallText([&](BSTR* o) { return c.op(detached, o); }), (TextResult{E_POINTER, u""})) << c.name;
    EXPECT_EQ(c.op(controller, nullptr), E_POINTER) << c.name;
  }
  LONG flag = 0;
  INT type = 0;
  EXPECT_EQ(detached.DropIsNeeded(&flag), E_POINTER);
  EXPECT_EQ(detached.PointReturnType(&type), E_POINTER);
}

TEST_F(Tosnuc888Test, HostTextInStatements) {
  record.MachineID = 5;
  Attach();
  // Data text that would end its construct or add blocks is refused with no text.
  const TextCase refused[] = {
      {"header name with a line break", [](CTosnuc888& c, BSTR* o) { return c.ProgramHeader(u"O1\r\nG0", u"", o); },
       u""},
      {"header name closing the comment", [](CTosnuc888& c, BSTR* o) { return c.ProgramHeader(u"O1)", u"", o); },
       u""},
      {"prompt closing its literal", [](CTosnuc888& c, BSTR* o) { return c.PromptTraceField(u"A)B", 1, 2, o); },
       u""},
      {"prompt with a line break", [](CTosnuc888& c, BSTR* o) { return c.PromptTraceField(u"A\nB", 1, 2, o); },
       u""},
      {"work offset name with a line break",
       [](CTosnuc888& c, BSTR* o) { return c.DefaultWorkOffsetName(u"H905\r\nG0", o); }, u""},
      {"header name with the tape end", [](CTosnuc888& c, BSTR* o) { return c.ProgramHeader(u"O1%", u"", o); }, u""},
      {"program id with a line break", [](CTosnuc888& c, BSTR* o) { return c.DefaultProgId(u"O12\r\nM30", o); },
       u""},
      {"program id with a line separator", [](CTosnuc888& c, BSTR* o) { return c.DefaultProgId(u"O12\u2028", o); },
       u""},
      {"program id with the tape end", [](CTosnuc888& c, BSTR* o) { return c.DefaultProgId(u"%", o); }, u""},
  };
  for (const TextCase& c : refused) {
    platform::UserMessageCapture messages;
    EXPECT_EQ(CallText([&](BSTR* o) { return c.op(controller, o); }), (TextResult{E_FAIL, u""})) << c.name;
    EXPECT_EQ(messages.messages().size(), 1u) << c.name;  // the user is told which character
  }
  // A refused work-offset name leaves the selected offset as it was.
  ASSERT_EQ(CallText([&](BSTR* o) { return controller.DefaultWorkOffsetName(u"H901", o); }).hr, S_OK);
  ASSERT_EQ(CallText([&](BSTR* o) { return controller.DefaultWorkOffsetName(u"H905\n", o); }).hr, E_FAIL);
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultWorkOffset(o); }),
            (TextResult{S_OK, u"[OT,1(7 5 )V3001,45,( )V3002,45,( )V3003,45]\r\n"}));
  // Comment text is made one safe comment.
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.Comment(u"check\r\nG0 Z-100", o); }),
            (TextResult{S_OK, u"(check G0 Z-100)\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.Comment(u"a) G0 Z-5 (", o); }),
            (TextResult{S_OK, u"(a] G0 Z-5 [)\r\n"}));
}

}  // namespace
}  // namespace kolvane::dialects

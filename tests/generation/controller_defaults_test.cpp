// The Default operations of the base dialect: whole texts and numbers by macro
// family, the support macros, the units test, and the argument checks.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "controller_fixture.h"

namespace kolvane::generation::testing {
namespace {

using TextOp = std::function<HRESULT(CController&, BSTR*)>;

struct FamilyTexts {
  const char* name;
  TextOp op;
  std::u16string family2, family4, family8, family64;
};

TEST_F(ControllerTest, TemplateDefaultsFollowTheMacroFamily) {
  const FamilyTexts cases[] = {
      {"MeasurePointBCTP", [](CController& c, BSTR* o) { return c.DefaultMeasurePointBCTP(o); }, u"",
       u"G65P9821J1.X%xY%yZ%zC1.", u"", u"G65P7007X%xY%yZ%z"},
      {"MeasurePointBCTPXY", [](CController& c, BSTR* o) { return c.DefaultMeasurePointBCTPXY(o); },
       u"G65P9821D%rA%a\r\nG65P1002A%a", u"G65P9821D%rA%a\r\nG65P1002A%a", u"G65P9872X%xY%yF%f",
       u"G65P9821D%rA%a\r\nG65P1002A%a"},
      {"MeasurePointBCTPZ", [](CController& c, BSTR* o) { return c.DefaultMeasurePointBCTPZ(o); },
       u"G65P1001Z%z\r\n", u"G65P1001Z%z\r\n", u"G65P9876Z%zF%f", u"G65P1001Z%z\r\n"},
      {"DisableProbe", [](CController& c, BSTR* o) { return c.DefaultDisableProbe(o); },
       u"N9999\r\nG65P9833\r\nM30\r\n", u"N9999\r\nG65P9833\r\nM30\r\n", u"N9999\r\nG65P9899M200\r\nM30\r\n",
       u"N9999\r\nG65P7001\r\nM06T0\r\n"},
      {"EnableProbe", [](CController& c, BSTR* o) { return c.DefaultEnableProbe(o); }, u"M19\r\nG65P9832\r\n",
       u"M19\r\nG65P9832\r\n", u"M19\r\nG65P9899M100\r\n", u"M19\r\nG65P7000\r\n"},
      {"ProtectedBCMoveXYZ", [](CController& c, BSTR* o) { return c.DefaultProtectedBCMoveXYZ(o); },
       u"G65P9810X%xY%yZ%zF%vC1.", u"G65P9810X%xY%yZ%zF%vC1.", u"G65P9870X%xY%yZ%zF%v",
       u"G65P7002X%xY%yZ%zF%v"},
  };
  for (const FamilyTexts& c : cases) {
    const std::pair<int32_t, const std::u16string*> families[] = {
        {2, &c.family2}, {4, &c.family4}, {8, &c.family8}, {64, &c.family64}};
    for (auto [family, expected] : families) {
      machines::MachineDefinition r;
      r.MacroType = family;
      CController fresh;
      ASSERT_EQ(fresh.SetMachineDef(machines::AddressOf(&r)), S_OK);
      EXPECT_EQ(CallText([&](BSTR* o) { return c.op(fresh, o); }), (TextResult{S_OK, *expected}))
          << c.name << ", family " << family;
    }
  }
}

TEST_F(ControllerTest, MacroBaseCountedTemplatesPadToFourDigits) {
  record.MacroType = 64;
  record.MacroBase = u"abc";
  Attach();
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultProtectedBCMoveXYZ(o); }),
            (TextResult{S_OK, u"G65P   2X%xY%yZ%zF%v"}));
  record.MacroBase = u" 900";
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEnableProbe(o); }),
            (TextResult{S_OK, u"M19\r\nG65P 900\r\n"}));
}

TEST_F(ControllerTest, FamilyInUseAndRecordFamilySteerDifferentDefaults) {
  Attach();  // record family 4
  ASSERT_EQ(controller.put_MacroType(64), S_OK);
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultProtectedBCMoveXYZ(o); }),
            (TextResult{S_OK, u"G65P7002X%xY%yZ%zF%v"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultDisableProbe(o); }),
            (TextResult{S_OK, u"N9999\r\nG65P9833\r\nM30\r\n"}));
}

TEST_F(ControllerTest, NumericDefaultsFollowTheFamilyInUse) {
  struct Case {
    int32_t family;
    UINT x, y, z;
    INT radiusAddress;
    UINT unitsMacro, unitsAddress;
  };
  const Case cases[] = {
      {2, 124, 125, 126, 500, 9724, 129},
      {4, 124, 125, 126, 501, 9724, 129},
      {8, 100, 101, 102, 0, 9830, 126},
      {64, 130, 131, 132, 0, 7008, 127},  // VariablesBase 100, MacroBase 7000
      {16, 124, 125, 126, 501, 9724, 129},
  };
  Attach();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    ASSERT_EQ(controller.put_MacroType(c.family), S_OK);
    UINT x = 0, y = 0, z = 0, macro = 0, address = 0;
    INT radius = -1;
    double expected = 0;
    EXPECT_EQ(controller.DefaultMeasurementAddress(&x, &y, &z), S_OK);
    EXPECT_EQ((std::array{x, y, z}), (std::array{c.x, c.y, c.z}));
    EXPECT_EQ(controller.DefaultProbeRadiusAddress(&radius), S_OK);
    EXPECT_EQ(radius, c.radiusAddress);
    EXPECT_EQ(controller.DefaultUnits(1, &macro, &expected, &address), S_OK);
    EXPECT_EQ(macro, c.unitsMacro);
    EXPECT_EQ(address, c.unitsAddress);
    EXPECT_EQ(expected, 1.0);
    EXPECT_EQ(controller.DefaultUnits(0, &macro, &expected, &address), S_OK);
    EXPECT_EQ(expected, 0.03937);
  }
}

TEST_F(ControllerTest, FixedTextDefaults) {
  record.MachineID = 3;
  Attach();
  struct Case {
    const char* name;
    TextOp op;
    std::u16string expected;
  };
  const Case cases[] = {
      {"PlaneYZ", [](CController& c, BSTR* o) { return c.DefaultPlaneYZ(o); }, u"G19"},
      {"PlaneXZ", [](CController& c, BSTR* o) { return c.DefaultPlaneXZ(o); }, u"G18"},
      {"PlaneXY", [](CController& c, BSTR* o) { return c.DefaultPlaneXY(o); }, u"G17"},
      {"ProgramSetup", [](CController& c, BSTR* o) { return c.DefaultProgramSetup(o); }, u""},
      {"ProgramFinish", [](CController& c, BSTR* o) { return c.DefaultProgramFinish(o); }, u""},
      {"WorkOffsetString", [](CController& c, BSTR* o) { return c.DefaultWorkOffsetString(o); }, u"G54"},
      {"Unprotected", [](CController& c, BSTR* o) { return c.DefaultUnprotectedBCMoveXYZ(o); }, u"G01X%xY%yZ%zF%v"},
      {"CW", [](CController& c, BSTR* o) { return c.DefaultCWCircularBCMoveXYZ(o); }, u"G02X%xY%yI%iJ%jF%v"},
      {"CCW", [](CController& c, BSTR* o) { return c.DefaultCCWCircularBCMoveXYZ(o); }, u"G03X%xY%yI%iJ%jF%v"},
      {"MoveRotary 0", [](CController& c, BSTR* o) { return c.DefaultMoveRotary(0, o); }, u"G01A%.4fF%.4f\r\n"},
      {"MoveRotary 1", [](CController& c, BSTR* o) { return c.DefaultMoveRotary(1, o); }, u"G01B%.4fF%.4f\r\n"},
      {"MoveRotary 2", [](CController& c, BSTR* o) { return c.DefaultMoveRotary(2, o); }, u"G01C%.4fF%.4f\r\n"},
      {"MoveRotary -1", [](CController& c, BSTR* o) { return c.DefaultMoveRotary(-1, o); }, u"G01C%.4fF%.4f\r\n"},
      {"LoadProbe", [](CController& c, BSTR* o) { return c.DefaultLoadProbe(7, o); }, u"G90G80G40G49\r\nM06T7\r\n"},
      {"WorkOffsetName", [](CController& c, BSTR* o) { return c.DefaultWorkOffsetName(u"G55", o); }, u"G55\r\n"},
      {"ExecuteEnd", [](CController& c, BSTR* o) { return c.DefaultExecuteEnd(o); },
       u"DPRNT[3*3]\r\nDPRNT[9*3]\r\nG4P1000\r\nPCLOS\r\n"},
      {"TempComp", [](CController& c, BSTR* o) { return c.DefaultTempComp(u"20.5 C", o); }, u"DPRNT[21*3*20.5*C]\r\n"},
      {"TempComp blanks", [](CController& c, BSTR* o) { return c.DefaultTempComp(u" 20  C ", o); },
       u"DPRNT[21*3**20**C*]\r\n"},
      {"TempComp tabs are blanks", [](CController& c, BSTR* o) { return c.DefaultTempComp(u"20.5\tC", o); },
       u"DPRNT[21*3*20.5*C]\r\n"},
      {"WorkOffset", [](CController& c, BSTR* o) { return c.DefaultWorkOffset(o); },
       u"#31 = #5021 - #5041\r\n#32 = #5022 - #5042\r\n#33 = #5023 - #5043\r\n"
       u"DPRNT[7*3*#31[54]*#32[54]*#33[54]]\r\n"},
      {"ToolOffset 0", [](CController& c, BSTR* o) { return c.DefaultToolOffset(5, 0, 100, 200, o); },
       u"G91\r\nIF [#4008 NE 49] GOTO 4\r\nG00 Z-[#205] G43 H5\r\nN4\r\nG90\r\n"},
      {"ToolOffset 1", [](CController& c, BSTR* o) { return c.DefaultToolOffset(5, 1, 100, 200, o); },
       u"G91\r\nIF [#4008 NE 49] GOTO 4\r\nG00 Z-[#205 + #105] G43 H5\r\nN4\r\nG90\r\n"},
      {"ToolOffset 2", [](CController& c, BSTR* o) { return c.DefaultToolOffset(5, 2, 100, 200, o); },
       u"G91\r\nIF [#4008 NE 49] GOTO 4\r\nG00 Z-[#205 + #105] G43 H5\r\nN4\r\nG90\r\n"},
      {"ToolOffset 3", [](CController& c, BSTR* o) { return c.DefaultToolOffset(5, 3, 100, 200, o); },
       u"G91\r\nIF [#4008 NE 49] GOTO 4\r\nG00 Z-[#205] G43 H5\r\nN4\r\nG90\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CallText([&](BSTR* o) { return c.op(controller, o); }), (TextResult{S_OK, c.expected})) << c.name;
}

TEST_F(ControllerTest, DefaultProgIdReadsTheProgramNumber) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"O12", u"O  12\n"}, {u"O7001", u"O7001\n"}, {u"  O 5\t ", u"O   5\n"}, {u"O99999", u"O99999\n"},
      {u"1234", u"O1\n"},   {u"O", u"O1\n"},        {u"O-3", u"O1\n"},        {u"O0", u"O1\n"},
      {u"", u"O1\n"},       {u"OX12", u"O1\n"},      {u"\tO12\t", u"O  12\n"},
  };
  for (const auto& [prgid, expected] : cases)
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultProgId(prgid, o); }), (TextResult{S_OK, expected}))
        << std::string(prgid.begin(), prgid.end());
}

TEST_F(ControllerTest, DefaultInchMMTestChecksTheUnitsMacro) {
  record.MachineID = 3;
  Attach();
  const std::u16string tail =
      u"POPEN\r\nDPRNT[6*3*95]\r\nPCLOS\r\nGOTO 9999 (END PROGRAM, UNITS MISMATCH)\r\nN8888 (REST OF PROGRAM)\r\n";
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultInchMMTest(o); }),
            (TextResult{S_OK, u"G65P9724\r\nIF[#129 LT 1.] GOTO 8888\r\n" + tail}));
  record.Units = 1;
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultInchMMTest(o); }),
            (TextResult{S_OK, u"G65P9724\r\nIF[#129 GE 1.] GOTO 8888\r\n" + tail}));
  record.UnitsMacro = 0;
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultInchMMTest(o); }), (TextResult{E_FAIL, u""}));
  record.UnitsMacro = 9724;
  record.UnitsAddress = -1;
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultInchMMTest(o); }), (TextResult{E_FAIL, u""}));
}

TEST_F(ControllerTest, DefaultInterfaceConnectionByChannelType) {
  Attach();
  const std::pair<int32_t, std::u16string> cases[] = {
      {1, u"COM1,9600,N,8,1"}, {2, u"128.0.0.1"},       {4, u"16i"},
      {8, u"Test Channel"},    {16, u"C:\\CNC\\Journal"}, {32, u"127.0.0.1"},
      {3, u"Not Implemented"}, {0, u"Not Implemented"},
  };
  for (const auto& [type, expected] : cases) {
    record.InterfaceType = type;
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultInterfaceConnection(o); }),
              (TextResult{S_OK, expected}));
  }
  EXPECT_EQ(controller.DefaultInterfaceConnection(nullptr), E_FAIL);
}

TEST_F(ControllerTest, AddressRangeDefaults) {
  LONG low = 0, high = 0;
  EXPECT_EQ(controller.DefaultVariablesAddressRange(&low, &high), S_OK);
  EXPECT_EQ(low, 100);
  EXPECT_EQ(high, 199);
  struct Case {
    INT type;
    std::array<UINT, 4> expected;
  };
  const Case cases[] = {{0, {0, 2000, 0, 0}}, {1, {2000, 2200, 0, 0}}, {2, {2000, 2200, 12000, 13000}},
                        {-4, {2000, 2200, 12000, 13000}}};
  for (const Case& c : cases) {
    std::array<UINT, 4> v{};
    EXPECT_EQ(controller.DefaultToolCompensationAddress(c.type, &v[0], &v[1], &v[2], &v[3]), S_OK);
    EXPECT_EQ(v, c.expected) << c.type;
  }
}

const std::u16string kSupportMacros =
    u"O1002 (ORVANT 2D SUPPORT MACRO)\r\n"
    u"#33 = [#501+#502]/2.0 \r\n"
    u"#124 = #135 - #33*COS[#1]\r\n"
    u"#125 = #136 - #33*SIN[#1]\r\n"
    u"#126 = #126 - #116 + #33\r\n"
    u"M99\r\n"
    u"O1001(ORVANT 1D SUPPORT MACRO)\r\n"
    u"#33 = [#501+#502]/2.0\r\n"
    u"#32=#33\r\n"
    u"IF[#24 EQ #0]GOTO 20\r\n"
    u"G65P9811X#24\r\n"
    u"IF[[#5041-#24] GT 0] GOTO 12\r\n"
    u"#30=-#501 (NEG X MOVE)\r\n"
    u"#32=-#32\r\n"
    u"GOTO 15\r\n"
    u"N12 #30=#501 (POS X MOVE)\r\n"
    u"N15 #124=#124+#503+#30-#32\r\n"
    u"#125=#125+#504\r\n"
    u"GOTO 90\r\n"
    u"N20 (Y OR Z PROBING)\r\n"
    u"IF[#25 EQ #0]GOTO 30\r\n"
    u"G65P9811Y#25\r\n"
    u"IF[[#5042-#25]GT 0] GOTO 22\r\n"
    u"#30=-#502\r\n"
    u"#32=-#32\r\n"
    u"GOTO 25\r\n"
    u"N22 #30=#502\r\n"
    u"N25 #125=#125+#504+#30-#32\r\n"
    u"#124=#124+#503\r\n"
    u"GOTO 90\r\n"
    u"N30\r\n"
    u"G65P9811Z#26\r\n"
    u"#124=#124+#503\r\n"
    u"#125=#125+#504\r\n"
    u"N90\r\n"
    u"#126=#126-#116+#33\r\n"
    u"M99\r\n";

TEST_F(ControllerTest, DefaultEndProgramAppendsTheSupportMacrosForFamily2) {
  struct Case {
    int32_t recordFamily;
    LONG include;
    std::u16string endString;
    std::u16string expected;
  };
  const Case cases[] = {
      {4, 1, u"", u"G65P9833\r\n\r\n"},
      {4, 1, u"M30", u"G65P9833\r\n\r\nM30\r\n"},
      {2, 0, u"", u"G65P9833\r\n\r\n"},
      {2, 1, u"M30", u"G65P9833\r\n\r\nM30\r\n" + kSupportMacros},
      {2, 1, u"", u"G65P9833\r\n\r\n" + kSupportMacros},
  };
  record.DisableProbeString = u"G65P9833\r\n";
  Attach();
  for (const Case& c : cases) {
    record.MacroType = c.recordFamily;
    record.ProgramEndString = c.endString;
    ASSERT_EQ(controller.IncludeUtilMacros(c.include), S_OK);
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{S_OK, c.expected}))
        << c.recordFamily << " include " << c.include;
  }
  record.DisableProbeString.clear();
  record.MacroType = 4;
  record.ProgramEndString = u"M30";
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }).text, u"\r\nM30\r\n");
}

// Numbers counted from a base of the record (MacroBase, MacroStart, VariablesBase,
// ProbeSizeAddress, a tool table) that fall beyond the 32-bit numbers refuse the
// operation: E_FAIL, no text and no output, instead of a number that no program
// or record field can hold. The base itself, and a sum that is the last number,
// still go out.
TEST_F(ControllerTest, NumbersBeyondTheRecordsBasesAreRefused) {
  record.MacroType = 64;
  record.MacroBase = u"99999999999";  // read as 2147483647
  record.MacroStart = INT32_MAX;
  record.VariablesBase = INT32_MAX;
  record.ProbeSizeAddress = INT32_MAX;
  Attach();
  const std::pair<const char*, TextOp> refused[] = {
      {"MeasurePointBCTP", [](CController& c, BSTR* o) { return c.DefaultMeasurePointBCTP(o); }},
      {"MeasurePointBCTPXY", [](CController& c, BSTR* o) { return c.DefaultMeasurePointBCTPXY(o); }},
      {"MeasurePointBCTPZ", [](CController& c, BSTR* o) { return c.DefaultMeasurePointBCTPZ(o); }},
      {"DisableProbe", [](CController& c, BSTR* o) { return c.DefaultDisableProbe(o); }},
      {"ProtectedBCMoveXYZ", [](CController& c, BSTR* o) { return c.DefaultProtectedBCMoveXYZ(o); }},
      {"ToolOffset", [](CController& c, BSTR* o) { return c.DefaultToolOffset(5, 1, INT32_MAX, 0, o); }},
      {"ToolOffset geometry", [](CController& c, BSTR* o) { return c.DefaultToolOffset(5, 0, 0, INT32_MAX - 4, o); }},
      {"MeasureEdge", [](CController& c, BSTR* o) { return c.MeasureEdge(1, 2, 3, 0, 0, 1, 5, 1, 1, 0, o); }},
      {"MeasureEdgeSurface",
       [](CController& c, BSTR* o) { return c.MeasureEdgeSurface(1, 2, 3, 0, 0, 1, 5, 1, 1, 0, o); }},
  };
  for (const auto& [name, op] : refused)
    EXPECT_EQ(CallText([&](BSTR* o) { return op(controller, o); }), (TextResult{E_FAIL, u""})) << name;
  UINT x = 1, y = 1, z = 1, macro = 1, address = 1;
  double expected = -1.0;
  EXPECT_EQ(controller.DefaultMeasurementAddress(&x, &y, &z), E_FAIL);
  EXPECT_EQ(controller.DefaultUnits(1, &macro, &expected, &address), E_FAIL);
  EXPECT_EQ((std::array{x, y, z, macro, address}), (std::array<UINT, 5>{1, 1, 1, 1, 1}));
  EXPECT_EQ(expected, -1.0);

  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEnableProbe(o); }),
            (TextResult{S_OK, u"M19\r\nG65P2147483647\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultToolOffset(5, 1, INT32_MAX - 5, INT32_MAX - 5, o); }),
            (TextResult{S_OK, u"G91\r\nIF [#4008 NE 49] GOTO 4\r\nG00 Z-[#2147483647 + #2147483647] G43 H5\r\n"
                              u"N4\r\nG90\r\n"}));

  // Family 2: the probe radius record and the support macros count from
  // ProbeSizeAddress and MacroStart.
  record.MacroType = 2;
  ASSERT_EQ(controller.put_MacroType(2), S_OK);
  ASSERT_EQ(controller.IncludeUtilMacros(1), S_OK);
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProbeRadiusID(u"P", u"T", o); }), (TextResult{E_FAIL, u""}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{E_FAIL, u""}));
  record.ProbeSizeAddress = INT32_MAX - 3;
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{E_FAIL, u""}));
  record.MacroStart = INT32_MAX - 2;
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }).hr, S_OK);
}

}  // namespace
}  // namespace kolvane::generation::testing

// CHaas: the Haas variable ranges, the tool change and tool-length texts, the dwell
// after every DPRNT record, and the support macros with their Haas lines.
#include "dialects/haas.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "platform/user_message.h"
#include "tests/generation/controller_fixture.h"

namespace kolvane::dialects {
namespace {

using generation::testing::CallText;
using generation::testing::TextResult;
using HaasTest = generation::testing::ControllerFixture<CHaas>;

// The supported families are bits of one mask: 70 is 2 + 4 + 64. 8 is not among them, so attaching
// writes the lowest supported one, 2, into the caller's own record.
TEST_F(HaasTest, Construction) {
  LONG families = 0, live = -1;
  ASSERT_EQ(controller.get_MacroTypes(&families), S_OK);
  EXPECT_EQ(families, 70);
  ASSERT_EQ(controller.get_LiveUpdate(&live), S_OK);
  EXPECT_EQ(live, 0);
  EXPECT_EQ(controller.FamilyName(), u"Haas");
  record.MacroType = 8;  // not a Haas family: the lowest supported one is taken
  Attach();
  EXPECT_EQ(record.MacroType, 2);
}

TEST_F(HaasTest, ProgramNameDwellsAfterEveryRecord) {
  struct Case {
    int32_t id, units;
    std::u16string name, expected;
  };
  const Case cases[] = {
      {5, 1, u"AB", u"POPEN\r\nDPRNT[1*5*M*00410042]\r\nG4P1000\r\n"},
      {5, 0, u"", u"POPEN\r\nDPRNT[1*5*I*]\r\nG4P1000\r\n"},
      // A payload of 48: one record.
      {123, 0, u"ABCDEFGHIJ", u"POPEN\r\nDPRNT[1*123*I*004100420043004400450046004700480049004a]\r\nG4P1000\r\n"},
      // A payload of 49: a 97 and a 98 record, each with its dwell.
      {1234, 0, u"ABCDEFGHIJ",
       u"POPEN\r\nDPRNT[97*1234*1*1234*I*004100420043004400450046004700480049004]\r\nG4P1000\r\n"
       u"DPRNT[98*1234*a]\r\nG4P1000\r\n"},
      {12, 1, std::u16string(30, u'P'),
       u"POPEN\r\nDPRNT[97*12*1*12*M*00500050005000500050005000500050005000500]\r\nG4P1000\r\n"
       u"DPRNT[97*12*050005000500050005000500050005000500050005000500]\r\nG4P1000\r\n"
       u"DPRNT[98*12*0500050005000500050005000500050]\r\nG4P1000\r\n"},
  };
  for (const Case& c : cases) {
    record.MachineID = c.id;
    record.Units = c.units;
    Attach();
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProgramName(c.name, o); }), (TextResult{S_OK, c.expected}));
  }
}

// Family 2 sends the mean of the variables at ProbeSizeAddress and the next one, worked out in #33
// first; 4 and 8 send #520 directly. The format [43] is LeftPrecison 4 followed by RightPrecision
// 3.
TEST_F(HaasTest, ProbeRadiusIDByFamily) {
  record.MachineID = 3;
  record.ProbeSizeAddress = 520;
  record.LeftPrecison = 4;
  record.RightPrecision = 3;
  Attach();
  // 66 is 64 + 2, yet it gives the text of 64: choosing the averaging text by testing for bit 2
  // would break this case. For 64 and 66 the record is left out but the dwell stays.
  const std::pair<int32_t, std::u16string> cases[] = {
      {2, u"#33 = [#520 + #521]/2.0\r\nDPRNT[11*3*P1*T1*#33[43]]\r\nG4P1000\r\n"},
      {4, u"DPRNT[11*3*P1*T1*#520[43]]\r\nG4P1000\r\n"},
      {8, u"DPRNT[11*3*P1*T1*#520[43]]\r\nG4P1000\r\n"},
      {64, u"G4P1000\r\n"},
      {66, u"G4P1000\r\n"},
  };
  for (const auto& [family, expected] : cases) {
    // Setting the family here does not replace 8 as an attach does; with 2 in its place the
    // expected text would start with the averaging line.
    ASSERT_EQ(controller.put_MacroType(family), S_OK);
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProbeRadiusID(u"P1", u"T1", o); }),
              (TextResult{S_OK, expected}))
        << family;
  }
  // Names that would end the DPRNT text are refused.
  ASSERT_EQ(controller.put_MacroType(4), S_OK);
  for (const char16_t* bad : {u"P]", u"P#1", u"P\r\n"}) {
    // A fresh capture for each name makes the count of 1 belong to that refusal alone. The output
    // stays empty, so no half-built record can reach the program.
    platform::UserMessageCapture messages;
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProbeRadiusID(bad, u"T", o); }), (TextResult{E_FAIL, u""}));
    EXPECT_EQ(messages.messages().size(), 1u);
  }
}

TEST_F(HaasTest, DefaultTexts) {
  Attach();
  // Z goes to its reference point before the tool change. That move needs incremental G91, so the
  // next line returns to absolute G90 and cancels cycles and compensation before M06.
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultLoadProbe(7, o); }),
            (TextResult{S_OK, u"G28G91Z0\r\nG90G80G40G49\r\nM06T7\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultToolOffset(12, 1, 0, 2000, o); }),
            (TextResult{S_OK, u"G00 G43 H12\r\n"}));
  // Family 64 puts H0 where the others tested here put the tool number; the remaining arguments
  // show up in neither text.
  ASSERT_EQ(controller.put_MacroType(64), S_OK);
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultToolOffset(12, 1, 0, 2000, o); }),
            (TextResult{S_OK, u"G00 G43 H0\r\n"}));
}

TEST_F(HaasTest, DefaultNumbersByFamily) {
  record.VariablesBase = 500;
  record.MacroBase = u"9000";
  Attach();
  struct Case {
    int32_t family;
    UINT x, radius, unitsMacro, unitsAddress;
  };
  // Family 64 adds to the record's bases: 500 + 30 = 530 for X, 500 + 27 = 527 for the units
  // variable and 9000 + 8 = 9008 for the units macro. The other three give fixed numbers that
  // ignore both bases and differ from each other in the probe radius address alone.
  const Case cases[] = {
      {2, 185, 556, 9724, 179},
      {4, 185, 501, 9724, 179},
      {8, 185, 0, 9724, 179},
      {64, 530, 0, 9008, 527},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    ASSERT_EQ(controller.put_MacroType(c.family), S_OK);
    UINT x = 0, y = 0, z = 0;
    ASSERT_EQ(controller.DefaultMeasurementAddress(&x, &y, &z), S_OK);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.x + 1);
    EXPECT_EQ(z, c.x + 2);
    // Starting from -1 shows that an expected 0 was really written by the call.
    INT radius = -1;
    ASSERT_EQ(controller.DefaultProbeRadiusAddress(&radius), S_OK);
    EXPECT_EQ(static_cast<UINT>(radius), c.radius);
    UINT macro = 0, address = 0;
    double expected = 0;
    ASSERT_EQ(controller.DefaultUnits(1, &macro, &expected, &address), S_OK);
    EXPECT_EQ(macro, c.unitsMacro);
    EXPECT_EQ(address, c.unitsAddress);
    EXPECT_EQ(expected, 1.0);
    // The expected value is one millimetre in the program's units: 1.0 for Units 1, 0.03937 for
    // inches.
    ASSERT_EQ(controller.DefaultUnits(0, &macro, &expected, &address), S_OK);
    EXPECT_EQ(expected, 0.03937);
  }
  // No leading number in MacroBase counts as 0.
  record.MacroBase = u"abc";
  // The family is still 64 from the last case, so the macro number is 0 + 8.
  UINT macro = 0, address = 0;
  double expected = 0;
  ASSERT_EQ(controller.DefaultUnits(0, &macro, &expected, &address), S_OK);
  EXPECT_EQ(macro, 8u);
  // The range holds the fixed measurement addresses 185 to 187, and it is reported here even with
  // family 64 set.
  LONG low = 0, high = 0;
  ASSERT_EQ(controller.DefaultVariablesAddressRange(&low, &high), S_OK);
  EXPECT_EQ(low, 180);
  EXPECT_EQ(high, 199);
}

TEST_F(HaasTest, DefaultPrecisionIgnoresWhatIsPassed) {
  Attach();
  // The start values lie on both sides of 4, so neither a lower nor an upper clamp of the passed
  // value could give these results.
  for (UINT left : {0u, 5u, 9u}) {
    UINT l = left, r = left;
    ASSERT_EQ(controller.DefaultPrecision(&l, &r), S_OK);
    EXPECT_EQ(l, 4u);
    EXPECT_EQ(r, 4u);
  }
  // A null for either side fails with E_FAIL, where the text methods answer a null output with
  // E_POINTER.
  UINT l = 1;
  EXPECT_EQ(controller.DefaultPrecision(&l, nullptr), E_FAIL);
  EXPECT_EQ(controller.DefaultPrecision(nullptr, &l), E_FAIL);
}

// The numbers go into the record's 32-bit variable fields: sums outside 0 to
// INT_MAX are refused.
TEST_F(HaasTest, SumsOutsideTheVariableRangeAreRefused) {
  struct Case {
    std::u16string macroBase;
    int32_t variablesBase;
    HRESULT units, address;
  };
  // Each limit is met exactly and then passed by one. 2147483639 + 8 is INT_MAX, and one more is
  // refused. INT_MAX - 32 leaves room for Z at base + 32; INT_MAX - 31 does not, though the units
  // variable at base + 27 still fits. Below zero, -28 + 27 = -1 fails while X at -28 + 30 = 2
  // passes. 99999999999 is too large before anything is added.
  const Case cases[] = {
      {u"2147483639", INT_MAX - 32, S_OK, S_OK},
      {u"2147483640", INT_MAX - 32, E_FAIL, S_OK},
      {u"99999999999", 0, E_FAIL, S_OK},
      {u"0", INT_MAX - 31, S_OK, E_FAIL},
      {u"0", INT_MAX - 26, E_FAIL, E_FAIL},
      {u"0", -28, E_FAIL, S_OK},
      {u"0", -27, S_OK, S_OK},
      {u"0", -31, E_FAIL, E_FAIL},
  };
  for (const Case& c : cases) {
    record.MacroBase = c.macroBase;
    record.VariablesBase = c.variablesBase;
    Attach();
    // Family 64 is needed here because it is the one whose numbers are sums with the record's
    // bases.
    ASSERT_EQ(controller.put_MacroType(64), S_OK);
    UINT macro = 1, address = 1, x = 1, y = 1, z = 1;
    double expected = 1;
    EXPECT_EQ(controller.DefaultUnits(0, &macro, &expected, &address), c.units) << c.variablesBase;
    EXPECT_EQ(controller.DefaultMeasurementAddress(&x, &y, &z), c.address) << c.variablesBase;
  }
}

// The base support macros with the five Haas lines in place.
TEST_F(HaasTest, EndProgramWithTheHaasSupportMacros) {
  // The macro text is built for family 2. Its program numbers are MacroStart + 2 and + 1, #520 to
  // #523 count up from ProbeSizeAddress, and #140 to #142 are the three RptMeas fields.
  record.MacroType = 2;
  record.MacroStart = 3000;
  record.ProbeSizeAddress = 520;
  record.RptMeasX = 140;
  record.RptMeasY = 141;
  record.RptMeasZ = 142;
  record.DisableProbeString = u"M5";
  record.ProgramEndString = u"M30";
  Attach();
  // The probe-off and end texts come first, so the macros stand behind the end of the main
  // program.
  const std::u16string expected =
      u"M5\r\nM30\r\n"
      u"O3002 (ORVANT 2D SUPPORT) \r\n"
      u"#33 = [#520+#521]/2.0 \r\n"
      u"#140 = #140 - #33*COS[#1]\r\n"
      u"#141 = #141 - #33*SIN[#1]\r\n"
      u"#142 = #176 - #166 + #33\r\n"
      u"M99\r\n"
      u"O3001 (ORVANT 1D SUPPORT)\r\n"
      u"#33 = [#520+#521]/2.0\r\n"
      u"#32=#33\r\n"
      u"IF[#24 EQ #0]GOTO 20\r\n"
      u"G65P9811X#24\r\n"
      u"IF[[#5041-#24] GT 0] GOTO 12\r\n"
      u"#30=-#520 (NEG X MOVE)\r\n"
      u"#32=-#32\r\n"
      u"GOTO 15\r\n"
      u"N12 #30=#520 (POS X MOVE)\r\n"
      u"N15 #140=#140+#522+#30-#32\r\n"
      u"#141=#141+#523\r\n"
      u"GOTO 90\r\n"
      u"N20 (Y OR Z PROBING)\r\n"
      u"IF[#25 EQ #0]GOTO 30\r\n"
      u"G65P9811Y#25\r\n"
      u"IF[[#5042-#25]GT 0] GOTO 22\r\n"
      u"#30=-#521\r\n"
      u"#32=-#32\r\n"
      u"GOTO 25\r\n"
      u"N22 #30=#521\r\n"
      u"N25 #141=#141+#523+#30-#32\r\n"
      u"#140=#140+#522\r\n"
      u"GOTO 90\r\n"
      u"N30\r\n"
      u"G65P9811Z#26\r\n"
      u"#140=#140+#522\r\n"
      u"#141=#141+#523\r\n"
      u"N90\r\n"
      u"#142=#176-#166+#33\r\n"
      u"M99\r\n";
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{S_OK, expected}));
  // Without the utility macros, or for another family, the probe-off and end texts only.
  ASSERT_EQ(controller.IncludeUtilMacros(0), S_OK);
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{S_OK, u"M5\r\nM30\r\n"}));
  // The macros are switched on again so that the next check depends on the family alone.
  ASSERT_EQ(controller.IncludeUtilMacros(1), S_OK);
  // The record is changed without a new attach: the controller reads the family from it when the
  // text is made.
  record.MacroType = 4;
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{S_OK, u"M5\r\nM30\r\n"}));
}

TEST_F(HaasTest, InheritedOperationsStayTheBase) {
  record.MachineID = 3;
  Attach();
  // Evaluate adds no dwell after its record, unlike ProgramName and ProbeRadiusID.
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.Evaluate(1, 2, o); }),
            (TextResult{S_OK, u"DPRNT[4*3*1*2]\r\n"}));
  // Two records share a single dwell, which stands before PCLOS closes the output.
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultExecuteEnd(o); }),
            (TextResult{S_OK, u"DPRNT[3*3]\r\nDPRNT[9*3]\r\nG4P1000\r\nPCLOS\r\n"}));
}

TEST_F(HaasTest, WithoutRecordOrOutput) {
  // This object has no record, so E_POINTER comes back even though the outputs are valid.
  CHaas detached;
  EXPECT_EQ(CallText([&](BSTR* o) { return detached.ProgramName(u"A", o); }), (TextResult{E_POINTER, u""}));
  EXPECT_EQ(CallText([&](BSTR* o) { return detached.ProbeRadiusID(u"P", u"T", o); }), (TextResult{E_POINTER, u""}));
  EXPECT_EQ(CallText([&](BSTR* o) { return detached.DefaultEndProgram(o); }), (TextResult{E_POINTER, u""}));
  UINT macro = 0, address = 0;
  double expected = 0;
  EXPECT_EQ(detached.DefaultUnits(0, &macro, &expected, &address), E_POINTER);
  // The attach is for the fixture's controller, not the detached one; with a record present, the
  // null outputs below are what causes E_POINTER.
  Attach();
  EXPECT_EQ(controller.ProgramName(u"A", nullptr), E_POINTER);
  EXPECT_EQ(controller.DefaultLoadProbe(1, nullptr), E_POINTER);
  EXPECT_EQ(controller.DefaultToolOffset(1, 0, 0, 0, nullptr), E_POINTER);
  EXPECT_EQ(controller.DefaultUnits(0, &macro, nullptr, &address), E_POINTER);
}

}  // namespace
}  // namespace kolvane::dialects

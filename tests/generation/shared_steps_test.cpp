// The steps that the base shares with the dialects, exercised as a dialect uses
// them: a sample dialect made only of overrides that call them, and the plain
// helpers they are built from.
#include <gtest/gtest.h>

#include <vector>

#include "controller_fixture.h"
#include "generation/circular_move.h"
#include "generation/precision_rule.h"
#include "generation/result_records.h"
#include "generation/support_macros.h"
#include "generation/work_offset.h"

namespace kolvane::generation::testing {
namespace {

// Six support-macro lines of its own (the other lines stay the base's).
constexpr SupportMacroLines kSampleLines = [] {
  SupportMacroLines lines = kBaseSupportMacroLines;
  lines.header2D = {u" ", u"ORVANT 2D SUPPORT", u" "};
  lines.x2D = "#%d = #%d - #33*COS[#1]\r\n";
  lines.y2D = "#%d = #%d - #33*SIN[#1]\r\n";
  lines.z2D = "#%d = #176 - #166 + #33\r\n";
  lines.header1D = {u" ", u"ORVANT 1D SUPPORT", u""};
  lines.z1D = "#%d=#176-#166+#33\r\n";
  return lines;
}();

// Accepts 6 to 8 digits together and proposes 5 and 3 (millimetre) or 4 and 4.
constexpr PrecisionRule kSampleRule{3, 6, 8, {5, 3}, {4, 4}};

// A dialect as the dialects are written: overrides that call the shared steps with
// what differs.
class SampleDialect : public CController {
 public:
  SampleDialect() {
    SetFamilyName(u"Sample");
    SetMacroFamilies(70);
  }
  HRESULT ProgramName(std::u16string_view progname, BSTR* pResult) override {
    return ProgramNameWith(progname, u"G4P1000\r\n", pResult);
  }
  HRESULT DefaultEndProgram(BSTR* pResult) override { return DefaultEndProgramWith(kSampleLines, pResult); }
  HRESULT CircularMove(ULONG, double* pStart, double* pCenter, double* pEnd, LONG plndir, double speed,
                       BSTR* pResult) override {
    return CircularMoveWith(CentreWords::kAbsolute, u" \r\n", pStart, pCenter, pEnd, plndir, speed, pResult);
  }
  HRESULT DefaultPrecision(UINT* pLeft, UINT* pRight) override {
    return DefaultPrecisionWith(kSampleRule, pLeft, pRight);
  }
  HRESULT WorkOffsetAddresses(std::u16string_view WorkString, LONG* wx, LONG* wy, LONG* wz, LONG* wa, LONG* wb,
                              LONG* wc) override {
    return DatumRowWorkOffsetAddresses(WorkString, wx, wy, wz, wa, wb, wc);
  }
};

using SampleDialectTest = ControllerFixture<SampleDialect>;

TEST_F(SampleDialectTest, ProgramNameAppendsItsTextAfterEveryRecord) {
  record.MachineID = 5;
  record.Units = 1;
  Attach();
  EXPECT_EQ(Text([&](BSTR* o) { return controller.ProgramName(u"AB", o); }),
            (TextResult{S_OK, u"POPEN\r\nDPRNT[1*5*M*00410042]\r\nG4P1000\r\n"}));
  record.Units = 0;
  EXPECT_EQ(Text([&](BSTR* o) { return controller.ProgramName(u"ABCDEFGHIJK", o); }),
            (TextResult{S_OK, u"POPEN\r\nDPRNT[97*5*1*5*I*004100420043004400450046004700480049004a00]\r\nG4P1000\r\n"
                              u"DPRNT[98*5*4b]\r\nG4P1000\r\n"}));
  // The base operation is the same loop with nothing after the records.
  CController base;
  ASSERT_EQ(base.SetMachineDef(machines::AddressOf(&record)), S_OK);
  EXPECT_EQ(Text([&](BSTR* o) { return base.ProgramName(u"AB", o); }).text, u"POPEN\r\nDPRNT[1*5*I*00410042]\r\n");
}

// Exactly the six lines change; every other line of both macros is the base's.
TEST_F(SampleDialectTest, EndProgramWritesTheSupportMacrosWithTheLinesPassed) {
  record.MacroType = 2;
  record.ProgramEndString = u"M30";
  Attach();
  CController base;
  ASSERT_EQ(base.SetMachineDef(machines::AddressOf(&record)), S_OK);
  std::u16string expected = Text([&](BSTR* o) { return base.DefaultEndProgram(o); }).text;
  const std::pair<std::u16string, std::u16string> changes[] = {
      {u"O1002 (ORVANT 2D SUPPORT MACRO)\r\n", u"O1002 (ORVANT 2D SUPPORT) \r\n"},
      {u"#124 = #135 - #33*COS[#1]\r\n", u"#124 = #124 - #33*COS[#1]\r\n"},
      {u"#125 = #136 - #33*SIN[#1]\r\n", u"#125 = #125 - #33*SIN[#1]\r\n"},
      {u"#126 = #126 - #116 + #33\r\n", u"#126 = #176 - #166 + #33\r\n"},
      {u"O1001(ORVANT 1D SUPPORT MACRO)\r\n", u"O1001 (ORVANT 1D SUPPORT)\r\n"},
      {u"#126=#126-#116+#33\r\n", u"#126=#176-#166+#33\r\n"},
  };
  for (const auto& [from, to] : changes) {
    const size_t at = expected.find(from);
    ASSERT_NE(at, std::u16string::npos);
    ASSERT_EQ(expected.find(from, at + 1), std::u16string::npos);  // each base line occurs once
    expected.replace(at, from.size(), to);
  }
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{S_OK, expected}));
  EXPECT_EQ(controller.DefaultEndProgram(nullptr), E_POINTER);
}

TEST_F(SampleDialectTest, CircularMoveWithAbsoluteCentresAndItsLineEnd) {
  Attach();
  double start[3] = {1, 1, 0}, centre[3] = {5, 5, 0}, end[3] = {10, 5, 0};
  auto arc = [&](double* s, double* c, double* e, LONG plndir) {
    return Text([&](BSTR* o) { return controller.CircularMove(3, s, c, e, plndir, 500.0, o); });
  };
  EXPECT_EQ(arc(start, centre, end, 3), (TextResult{S_OK, u"G17G03X10.00000Y5.00000I5.00000J5.00000F500.0 \r\n"}));
  EXPECT_EQ(arc(start, centre, end, -2), (TextResult{S_OK, u"G18G02X10.00000Z0.00000I5.00000K0.00000F500.0 \r\n"}));
  // Absolute centres do not read the start point, which may be absent.
  EXPECT_EQ(arc(nullptr, centre, end, 3).text, u"G17G03X10.00000Y5.00000I5.00000J5.00000F500.0 \r\n");
  EXPECT_EQ(arc(nullptr, nullptr, nullptr, 4), (TextResult{S_OK, u""}));  // the plane is checked first
  EXPECT_EQ(arc(start, centre, nullptr, 3).hr, E_POINTER);
  // The base writes centres relative to the start, which it therefore needs.
  CController base;
  EXPECT_EQ(Text([&](BSTR* o) { return base.CircularMove(3, start, centre, end, 3, 500.0, o); }).text,
            u"G17G03X10.00000Y5.00000I4.00000J4.00000F500.0\r\n");
  EXPECT_EQ(Text([&](BSTR* o) { return base.CircularMove(3, nullptr, centre, end, 3, 500.0, o); }).hr, E_POINTER);
}

TEST_F(SampleDialectTest, PrecisionByItsOwnRule) {
  struct Case {
    int32_t units;
    UINT left, right, wantLeft, wantRight;
  } cases[] = {
      {1, 4, 4, 4, 4}, {1, 3, 5, 3, 5},  // accepted: both at least 3, 6 to 8 together
      {1, 5, 4, 5, 3}, {1, 2, 4, 5, 3},  // refused: the millimetre proposal
      {0, 5, 4, 4, 4},                   // refused: the inch proposal
      {1, 0xFFFFFFFFu, 7, 5, 3},         // a negative count never passes
  };
  for (const Case& c : cases) {
    record.Units = c.units;
    Attach();
    UINT left = c.left, right = c.right;
    EXPECT_EQ(controller.DefaultPrecision(&left, &right), S_OK);
    EXPECT_EQ(left, c.wantLeft) << c.left << " " << c.right;
    EXPECT_EQ(right, c.wantRight) << c.left << " " << c.right;
  }
  UINT left = 4;
  EXPECT_EQ(controller.DefaultPrecision(&left, nullptr), E_FAIL);
  SampleDialect unattached;
  UINT right = 4;
  EXPECT_EQ(unattached.DefaultPrecision(&left, &right), E_POINTER);
}

TEST_F(SampleDialectTest, DatumRowWorkOffsets) {
  struct Case {
    std::u16string axes, work;
    std::vector<LONG> expected;
  } cases[] = {
      {u"XYZABC", u"h2", {2, 3, 4, 5, 6, 7}},
      {u"XYZABC", u" H 3", {3, 4, 5, 6, 7, 8}},
      {u"XYZABC", u"H16", {16, 17, 18, 19, 20, 21}},
      {u"XYZABC", u"H17", {0, 1, 2, 3, 4, 5}},  // beyond row 16: row 0
      {u"XYZABC", u"G54", {0, 1, 2, 3, 4, 5}},
      {u"XYZABC", u"H", {0, 1, 2, 3, 4, 5}},
      {u"XYZABC", u"H-1", {0, 1, 2, 3, 4, 5}},
      {u"XY", u"H4", {4, 5, 0, 0, 0, 0}},      // axes the machine lacks give 0
  };
  for (const Case& c : cases) {
    record.AxesMapString = c.axes;
    Attach();
    std::vector<LONG> out(6, -1);
    EXPECT_EQ(controller.WorkOffsetAddresses(c.work, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5]), S_OK);
    EXPECT_EQ(out, c.expected) << std::string(c.work.begin(), c.work.end());
  }
  LONG v = 0;
  EXPECT_EQ(controller.WorkOffsetAddresses(u"H1", &v, &v, &v, &v, &v, nullptr), E_POINTER);
}

// A class constructed with the record gets the fixture's record, kept but not
// attached until Attach.
class RecordAtConstruction : public CController {
 public:
  explicit RecordAtConstruction(machines::MachineDefinition* record) : CController(record) {}
};

using RecordAtConstructionTest = ControllerFixture<RecordAtConstruction>;

TEST_F(RecordAtConstructionTest, TheFixtureHandsItsRecordToTheConstructor) {
  EXPECT_EQ(controller.Record(), &record);
  EXPECT_EQ(controller.Channel(), nullptr);
  EXPECT_EQ(controller.AxisPosition(machines::kAxisX), 0);
  Attach();
  EXPECT_NE(controller.Channel(), nullptr);
  EXPECT_EQ(controller.AxisPosition(machines::kAxisX), 1);
}

TEST(RecordPiecesTest, CutsAtThePieceLength) {
  using Pieces = std::vector<std::u16string_view>;
  EXPECT_EQ(RecordPieces(u"12345678abcd", 8), (Pieces{u"12345678", u"abcd"}));
  EXPECT_EQ(RecordPieces(u"12345678", 8), (Pieces{u"12345678"}));
  EXPECT_EQ(RecordPieces(u"", 8), Pieces{});
  EXPECT_EQ(RecordPieces(u"abc", 0), (Pieces{u"abc"}));  // 0 does not cut
  EXPECT_EQ(RecordPieces(std::u16string(49, u'a')).size(), 2u);  // the base length, 48
  EXPECT_EQ(RecordPieceCode(0, 2), kRecordContinued);
  EXPECT_EQ(RecordPieceCode(1, 2), kRecordLastPiece);
  EXPECT_EQ(RecordPieceCode(0, 1), kRecordLastPiece);
}

TEST(PrecisionRuleTest, BaseRuleAndDefaults) {
  uint32_t left = 5, right = 4;
  EXPECT_TRUE(ApplyPrecisionRule(kBasePrecisionRule, 0, left, right));
  left = 6;
  EXPECT_FALSE(ApplyPrecisionRule(kBasePrecisionRule, 0, left, right));  // sum 10
  EXPECT_EQ(left, 5u);
  EXPECT_EQ(right, 4u);
  left = 0xFFFFFFFFu, right = 7;  // the sum does not wrap round into the range
  EXPECT_FALSE(ApplyPrecisionRule(kBasePrecisionRule, 1, left, right));
  EXPECT_EQ(left, 4u);
}

}  // namespace
}  // namespace kolvane::generation::testing

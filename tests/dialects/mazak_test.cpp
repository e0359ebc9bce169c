// CMazak, and what CMazak and CMazakIntegrex answer alike: the golden texts of the
// macro calls counted from MacroBase, the collector-agent handshake, the table
// moves and the stored-point record, the numbers they refuse, and the channel
// they attach.
#include "dialects/mazak.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dialects/mazak_integrex.h"
#include "mazak_handshake_texts.h"
#include "platform/bstr.h"
#include "tests/generation/controller_fixture.h"
#include "tests/support/portable.h"

namespace kolvane::dialects {
namespace {

namespace fs = std::filesystem;
using generation::testing::CallText;
using generation::testing::TextResult;
using machines::AddressOf;

TextResult Ok(std::u16string text) { return {S_OK, std::move(text)}; }
TextResult Fails(HRESULT hr) { return {hr, u""}; }

using testing::HandshakeStart;
using testing::kHandshakeEnd;

template <class T>
std::unique_ptr<T> MakeDialect(const fs::path& directory);
template <>
std::unique_ptr<CMazak> MakeDialect<CMazak>(const fs::path&) {
  return std::make_unique<CMazak>();
}
// The Integrex reads its selection file from a directory of the test's own, which
// holds none unless the test writes one.
template <>
std::unique_ptr<CMazakIntegrex> MakeDialect<CMazakIntegrex>(const fs::path& directory) {
  return std::make_unique<CMazakIntegrex>(directory);
}

// A millimetre machine 7 on a serial line with the record's default numbers.
template <class T>
class MazakFamilyTest : public ::testing::Test {
 protected:
  MazakFamilyTest() {
    record.MachineID = 7;
    record.Units = 1;
    record.InterfaceType = 1;
    record.ConnectionText = u"COM1,9600,E,7,2";
    record.MachineName = u"MILL 2";
  }
  void Attach() { ASSERT_EQ(dialect->SetMachineDef(AddressOf(&record)), S_OK); }
  TextResult Text(const std::function<HRESULT(T&, BSTR*)>& op) {
    return CallText([&](BSTR* out) { return op(*dialect, out); });
  }

  test_support::TempDir dir{"kolvane-mazak-"};
  machines::MachineDefinition record;
  std::unique_ptr<T> dialect = MakeDialect<T>(dir.path());
};

using MazakClasses = ::testing::Types<CMazak, CMazakIntegrex>;
TYPED_TEST_SUITE(MazakFamilyTest, MazakClasses);

TYPED_TEST(MazakFamilyTest, TextsBothClassesShare) {
  using T = TypeParam;
  this->Attach();
  struct Case {
    const char* name;
    std::function<HRESULT(T&, BSTR*)> op;
    TextResult expected;
  };
  const std::vector<Case> cases = {
      {"MeasurePointBCTP", [](T& c, BSTR* o) { return c.DefaultMeasurePointBCTP(o); }, Ok(u"G65P7007X%xY%yZ%z")},
      {"ToolOffset", [](T& c, BSTR* o) { return c.DefaultToolOffset(5, 1, 2000, 2200, o); }, Ok(u"")},
      {"EnableProbe", [](T& c, BSTR* o) { return c.DefaultEnableProbe(o); }, Ok(u"G65P7000\r\n")},
      {"InchMMTest", [](T& c, BSTR* o) { return c.DefaultInchMMTest(o); }, Ok(u"G21\r\n")},
      {"WorkOffsetString", [](T& c, BSTR* o) { return c.DefaultWorkOffsetString(o); }, Ok(u"")},
      {"InterfaceConnection", [](T& c, BSTR* o) { return c.DefaultInterfaceConnection(o); },
       Ok(u"COM1,9600,E,7,2")},
      {"WaitLocalVariableZero", [](T& c, BSTR* o) { return c.WaitLocalVariableZero(500, o); }, Ok(u"")},
      // Inherited from the base dialect (family 64).
      {"ExecuteEnd", [](T& c, BSTR* o) { return c.DefaultExecuteEnd(o); },
       Ok(u"DPRNT[3*7]\r\nDPRNT[9*7]\r\nG4P1000\r\nPCLOS\r\n")},
      {"ProtectedBCMoveXYZ", [](T& c, BSTR* o) { return c.DefaultProtectedBCMoveXYZ(o); },
       Ok(u"G65P7002X%xY%yZ%zF%v")},
      {"ProgramName", [](T& c, BSTR* o) { return c.ProgramName(u"AB", o); },
       Ok(u"POPEN\r\nDPRNT[1*7*M*00410042]\r\n")},
  };
  for (const auto& c : cases) EXPECT_EQ(this->Text(c.op), c.expected) << c.name;

  this->record.Units = 0;
  EXPECT_EQ(this->Text([](T& c, BSTR* o) { return c.DefaultInchMMTest(o); }), Ok(u"G20\r\n"));
  for (auto [type, text] : {std::pair{16, u"C:\\CNC"}, std::pair{2, u"Not Implemented"}}) {
    this->record.InterfaceType = type;
    EXPECT_EQ(this->Text([](T& c, BSTR* o) { return c.DefaultInterfaceConnection(o); }), Ok(text));
  }
  EXPECT_EQ(this->dialect->DefaultInterfaceConnection(nullptr), E_FAIL);
}

TYPED_TEST(MazakFamilyTest, NumericAnswers) {
  TypeParam& d = *this->dialect;
  EXPECT_EQ(d.FamilyName(), (std::is_same_v<TypeParam, CMazak> ? u"Mazak" : u"MazakIntegrex"));
  LONG value = 0;
  ASSERT_EQ(d.get_MacroTypes(&value), S_OK);
  EXPECT_EQ(value, 64);
  ASSERT_EQ(d.get_LiveUpdate(&value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(d.DropIsNeeded(&value), E_POINTER);  // these three need a record
  this->Attach();
  EXPECT_EQ(this->record.MacroType, 64);
  value = 0;
  ASSERT_EQ(d.DropIsNeeded(&value), S_OK);
  EXPECT_EQ(value, 1);
  value = 0;
  ASSERT_EQ(d.MeasureIntoPartNeeded(&value), S_OK);
  EXPECT_EQ(value, 1);
  INT type = 0;
  ASSERT_EQ(d.PointReturnType(&type), S_OK);
  EXPECT_EQ(type, 1);
  for (auto [inchmm, expected] : {std::pair{1, 1.0}, std::pair{0, 0.0}}) {
    UINT macro = 9, address = 9;
    double units = -1;
    ASSERT_EQ(d.DefaultUnits(inchmm, &macro, &units, &address), S_OK);
    EXPECT_EQ(macro, 0u);
    EXPECT_EQ(address, 1u);
    EXPECT_EQ(units, expected);
  }
}

TYPED_TEST(MazakFamilyTest, PrecisionKeepsSumsOfSixToEight) {
  struct Case {
    int32_t units;
    UINT left, right, expectLeft, expectRight;
  } cases[] = {
      {1, 3, 3, 3, 3}, {0, 5, 3, 5, 3}, {1, 4, 4, 4, 4}, {1, 5, 4, 4, 4},
      {0, 5, 4, 3, 5}, {0, 2, 6, 3, 5}, {1, 3, 0xFFFFFFFFu, 4, 4},
  };
  this->Attach();
  for (const Case& c : cases) {
    this->record.Units = c.units;
    UINT left = c.left, right = c.right;
    ASSERT_EQ(this->dialect->DefaultPrecision(&left, &right), S_OK);
    EXPECT_EQ(left, c.expectLeft) << c.left << "," << c.right;
    EXPECT_EQ(right, c.expectRight) << c.left << "," << c.right;
  }
  UINT value = 4;
  EXPECT_EQ(this->dialect->DefaultPrecision(nullptr, &value), E_FAIL);
}

// The handshake is in use only with HS1 in 1133..1135 and HS2 in 1033..1035.
TYPED_TEST(MazakFamilyTest, HandshakeOnlyWithinItsVariableRanges) {
  struct Case {
    int32_t hs1, hs2;
    bool used;
  } cases[] = {{1134, 1034, true}, {1133, 1035, true}, {1135, 1033, true}, {1136, 1034, false},
               {1132, 1034, false}, {1134, 1036, false}, {1134, 1032, false}};
  for (const Case& c : cases) {
    this->record.HandShake1 = c.hs1;
    this->record.HandShake2 = c.hs2;
    this->Attach();
    const std::u16string finish =
        this->Text([](TypeParam& d, BSTR* o) { return d.DefaultProgramFinish(o); }).text;
    EXPECT_EQ(finish.find(u"22222222") != std::u16string::npos, c.used) << c.hs1 << "/" << c.hs2;
    const std::u16string setup = this->Text([](TypeParam& d, BSTR* o) { return d.DefaultProgramSetup(o); }).text;
    EXPECT_EQ(setup.find(u"#3012") != std::u16string::npos, c.used) << c.hs1 << "/" << c.hs2;
  }
  this->record.HandShake1 = 1133;
  this->record.HandShake2 = 1035;
  const std::u16string setup = this->Text([](TypeParam& d, BSTR* o) { return d.DefaultProgramSetup(o); }).text;
  EXPECT_NE(setup.find(u"#1133 = #3012 + 1000000\r\n"), std::u16string::npos);
  EXPECT_NE(setup.find(u"IF[#1133NE#1035]GOTO1\r\n"), std::u16string::npos);
}

// MacroBase or SettingsBase without a number, and sums with them (or with
// VariablesBase and the handshake counters) beyond 32 bits: E_FAIL, no text.
TYPED_TEST(MazakFamilyTest, UnreadableOrOverflowingNumbersFail) {
  using T = TypeParam;
  using Op = std::function<HRESULT(T&, BSTR*)>;
  const std::vector<std::pair<const char*, Op>> needMacroBase = {
      {"MeasurePointBCTP", [](T& c, BSTR* o) { return c.DefaultMeasurePointBCTP(o); }},
      {"EnableProbe", [](T& c, BSTR* o) { return c.DefaultEnableProbe(o); }},
      {"DisableProbe", [](T& c, BSTR* o) { return c.DefaultDisableProbe(o); }},
      {"LoadProbe", [](T& c, BSTR* o) { return c.DefaultLoadProbe(5, o); }},
      {"ProgramSetup", [](T& c, BSTR* o) { return c.DefaultProgramSetup(o); }},
      {"ProgramFinish", [](T& c, BSTR* o) { return c.DefaultProgramFinish(o); }},
      {"MoveTable", [](T& c, BSTR* o) { return c.MoveTable(10, 5, o); }},
      {"MoveTables", [](T& c, BSTR* o) { return c.MoveTables(10, 5, 0, o); }},
  };
  for (const char16_t* base : {u"", u"abc", u"x7000"}) {
    this->record.MacroBase = base;
    this->Attach();
    for (const auto& [name, op] : needMacroBase) EXPECT_EQ(this->Text(op), Fails(E_FAIL)) << name;
  }
  this->record.MacroBase = u"7000";
  const std::vector<std::pair<const char*, Op>> needSettingsBase = {
      {"MeasurePointBCTP", [](T& c, BSTR* o) { return c.DefaultMeasurePointBCTP(o); }},
      {"LoadProbe", [](T& c, BSTR* o) { return c.DefaultLoadProbe(5, o); }},
      {"ProgramSetup", [](T& c, BSTR* o) { return c.DefaultProgramSetup(o); }},
  };
  for (const char16_t* base : {u"", u"none", u"2147483640"}) {
    this->record.SettingsBase = base;
    for (const auto& [name, op] : needSettingsBase) {
      // SB itself is readable as 2147483640, but SB + 11 is not a variable.
      if (std::u16string_view(base) == u"2147483640" && std::string_view(name) != "ProgramSetup") continue;
      EXPECT_EQ(this->Text(op), Fails(E_FAIL)) << name;
    }
  }
  this->record.SettingsBase = u"600";
  // The largest macro base whose enable call fits; its later macros do not.
  this->record.MacroBase = u"2147483647";
  EXPECT_EQ(this->Text([](T& c, BSTR* o) { return c.DefaultEnableProbe(o); }), Ok(u"G65P2147483647\r\n"));
  EXPECT_EQ(this->Text([](T& c, BSTR* o) { return c.DefaultDisableProbe(o); }), Fails(E_FAIL));
  EXPECT_EQ(this->Text([](T& c, BSTR* o) { return c.MoveTable(1, 1, o); }), Fails(E_FAIL));
  this->record.MacroBase = u"7000";
  this->record.VariablesBase = INT32_MAX - 5;
  EXPECT_EQ(this->Text([](T& c, BSTR* o) { return c.DefaultLoadProbe(5, o); }), Fails(E_FAIL));
  EXPECT_EQ(this->Text([](T& c, BSTR* o) { return c.DefaultProgramFinish(o); }), Fails(E_FAIL));
  this->record.VariablesBase = 100;
  this->record.TableAddress = 1;
  this->record.RptMeasZ = INT32_MAX;
  EXPECT_EQ(this->Text([](T& c, BSTR* o) { return c.OutputStoredPointBC(1, 2, 3, o); }), Fails(E_FAIL));
}

// An edge measurement ends with its stored point, as in the base dialect.
TYPED_TEST(MazakFamilyTest, StoredPointEndsAnEdgeMeasurement) {
  this->record.ReqMeasString = u"G65P7007X%xY%yZ%z";
  this->Attach();
  platform::Bstr text;
  ASSERT_EQ(this->dialect->MeasureEdge(1, 2, 3, 1, 0, 0, 100, 2, 2, 3, text.out()), S_OK);
  EXPECT_EQ(text.str(), u"G65P7041X1.000Y2.000Z3.000I1.00000J0.00000K0.00000");
  ASSERT_EQ(this->dialect->OutputStoredPointBC(1, 2, 3, platform::Bstr().out()), S_OK);
  EXPECT_EQ(this->dialect->EdgeMode(), 0);
  EXPECT_EQ(this->Text([](TypeParam& c, BSTR* o) { return c.Measure(1, 2, 3, 1, 0, 0, 100, 2, 2, 3, o); }),
            Ok(u"G65P7007X1.000Y2.000Z3.000"));
}

TYPED_TEST(MazakFamilyTest, WithoutRecord) {
  using T = TypeParam;
  const std::vector<std::pair<const char*, std::function<HRESULT(T&, BSTR*)>>> ops = {
      {"LoadProbe", [](T& c, BSTR* o) { return c.DefaultLoadProbe(5, o); }},
      {"ProgramSetup", [](T& c, BSTR* o) { return c.DefaultProgramSetup(o); }},
      {"ProgramFinish", [](T& c, BSTR* o) { return c.DefaultProgramFinish(o); }},
      {"DisableProbe", [](T& c, BSTR* o) { return c.DefaultDisableProbe(o); }},
      {"OutputStoredPointBC", [](T& c, BSTR* o) { return c.OutputStoredPointBC(1, 2, 3, o); }},
      {"MoveTable", [](T& c, BSTR* o) { return c.MoveTable(1, 2, o); }},
      {"MoveTables", [](T& c, BSTR* o) { return c.MoveTables(1, 2, 1, o); }},
      {"MoveWrist", [](T& c, BSTR* o) { return c.MoveWrist(1, 2, o); }},
  };
  for (const auto& [name, op] : ops) EXPECT_EQ(this->Text(op).hr, E_POINTER) << name;
  EXPECT_EQ(this->dialect->SetMachineDef(nullptr), E_POINTER);
  this->Attach();
  EXPECT_EQ(this->dialect->DefaultProgramSetup(nullptr), E_POINTER);
}

// ---- CMazak only ----

class MazakTest : public MazakFamilyTest<CMazak> {};

TEST_F(MazakTest, ProgramTextsWithTheHandshake) {
  Attach();
  const std::vector<std::pair<std::function<HRESULT(CMazak&, BSTR*)>, TextResult>> cases = {
      {[](CMazak& c, BSTR* o) { return c.DefaultLoadProbe(5, o); },
       Ok(u"G90G80G40\r\nT5M06\r\nG65P7009\r\n#111 = 0.\r\n")},
      {[](CMazak& c, BSTR* o) { return c.DefaultProgramSetup(o); }, Ok(HandshakeStart(u'1'))},
      {[](CMazak& c, BSTR* o) { return c.DefaultDisableProbe(o); }, Ok(u"N9999\r\nG65P7001\r\n")},
      {[](CMazak& c, BSTR* o) { return c.DefaultProgramFinish(o); }, Ok(kHandshakeEnd + u"M30\r\n")},
      {[](CMazak& c, BSTR* o) { return c.ProgramNumber(12, o); }, Ok(u"O12")},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Text(cases[i].first), cases[i].second) << i;
}

TEST_F(MazakTest, ProgramTextsWithoutTheHandshake) {
  record.HandShake1 = 1136;
  Attach();
  EXPECT_EQ(Text([](CMazak& c, BSTR* o) { return c.DefaultProgramSetup(o); }), Ok(u""));
  EXPECT_EQ(Text([](CMazak& c, BSTR* o) { return c.DefaultProgramFinish(o); }), Ok(u"M30\r\n"));
  EXPECT_EQ(Text([](CMazak& c, BSTR* o) { return c.DefaultDisableProbe(o); }),
            Ok(u"N9999\r\nG65P7001\r\n#611 = 1\r\n"));
  EXPECT_EQ(Text([](CMazak& c, BSTR* o) { return c.DefaultLoadProbe(12, o); }),
            Ok(u"G90G80G40\r\nT12M06\r\nG65P7009\r\n#111 = 0.\r\n"));
}

TEST_F(MazakTest, StoredPointRecordNamesTheVariablesAfterRptMeasZ) {
  struct Case {
    int32_t table, table2, left, right;
    std::u16string expected;
  } cases[] = {
      {0, 0, 5, 4, u"DPRNT[10*7*1*2*3*#124[54]*#125[54]*#126[54]*0*0]\r\n"},
      {1, 0, 5, 4, u"DPRNT[10*7*1*2*3*#124[54]*#125[54]*#126[54]*#127[54]*0]\r\n"},
      {5061, 5062, 3, 5, u"DPRNT[10*7*1*2*3*#124[35]*#125[35]*#126[35]*#127[35]*#128[35]]\r\n"},
      {0, 2, 5, 4, u"DPRNT[10*7*1*2*3*#124[54]*#125[54]*#126[54]*0*#128[54]]\r\n"},
  };
  Attach();
  for (const Case& c : cases) {
    record.TableAddress = c.table;
    record.Table2Address = c.table2;
    record.LeftPrecison = c.left;
    record.RightPrecision = c.right;
    EXPECT_EQ(Text([](CMazak& m, BSTR* o) { return m.OutputStoredPointBC(1, 2, 3, o); }), Ok(c.expected));
  }
}

TEST_F(MazakTest, TableMovesByMacroCalls) {
  record.TableAxis = 1;
  record.Table2Axis = 2;
  record.UnlockTable = u"M11";
  record.LockTable = u"M10";
  record.UnlockTable2 = u"M";  // one character: not emitted
  record.LockTable2 = u"M21";
  Attach();
  EXPECT_EQ(Text([](CMazak& c, BSTR* o) { return c.MoveTable(90, 50, o); }),
            Ok(u"M11\r\nG65P7003B90.0\r\nM10\r\n"));
  // The Mazak table move takes the angle as given.
  EXPECT_EQ(Text([](CMazak& c, BSTR* o) { return c.MoveTable(-90, 50, o); }),
            Ok(u"M11\r\nG65P7003B-90.0\r\nM10\r\n"));
  EXPECT_EQ(Text([](CMazak& c, BSTR* o) { return c.MoveTables(90, 50, 0, o); }),
            Ok(u"M11\r\nG65P7003B90.0\r\nM10\r\n"));
  EXPECT_EQ(Text([](CMazak& c, BSTR* o) { return c.MoveTables(45.5, 50, 1, o); }),
            Ok(u"G65P7020C45.5\r\nM21\r\n"));
  EXPECT_EQ(Text([](CMazak& c, BSTR* o) { return c.MoveTables(45, 50, -1, o); }), Ok(u"G65P7020C45.0\r\nM21\r\n"));
  record.TableAxis = 0;
  record.UnlockTable = u"";
  record.LockTable = u"X";
  EXPECT_EQ(Text([](CMazak& c, BSTR* o) { return c.MoveTable(30, 50, o); }), Ok(u"G65P7003A30.0\r\n"));
  // An angle that is no number (or no angle at all) has no macro call.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double angle : {nan, inf, -inf, 1e300}) {
    EXPECT_EQ(Text([=](CMazak& c, BSTR* o) { return c.MoveTable(angle, 50, o); }), Fails(E_FAIL)) << angle;
    EXPECT_EQ(Text([=](CMazak& c, BSTR* o) { return c.MoveTables(angle, 50, 1, o); }), Fails(E_FAIL)) << angle;
  }
}

// Wrist and measurement are the base dialect's.
TEST_F(MazakTest, WristAndMeasureAsTheBase) {
  record.NumberJoints = 1;
  record.WristAxis1 = u"B";
  record.WristUnlock1 = u"M12";
  record.WristLock1 = u"M13";
  record.ReqMeasString = u"G65P7007X%xY%yZ%z";
  record.TableAddress = 1;
  Attach();
  EXPECT_EQ(Text([](CMazak& c, BSTR* o) { return c.MoveWrist(20, 30, o); }),
            Ok(u"M12\r\nG01B20.0000F100.00\r\nM13\r\n"));
  EXPECT_EQ(Text([](CMazak& c, BSTR* o) { return c.Measure(1, 2, 3, 0, 0, -1, 100, 2, 2, 3, o); }),
            Ok(u"G65P7007X1.000Y2.000Z3.000"));
}

}  // namespace
}  // namespace kolvane::dialects

// CMazakIntegrex: what it answers differently from CMazak. The head and spindle
// selection read from "Integrex.txt" in its working directory (a temporary
// directory here), the lower-head block, the remembered table angle, the wrist
// macro and the stored-point record without a second table.
#include "dialects/mazak_integrex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

// Pairs an expected text with S_OK, so one EXPECT_EQ compares the result code and the text
// together.
TextResult Ok(std::u16string text) { return {S_OK, std::move(text)}; }
// An expected failure also demands an empty text: a half-built program returned next to the error
// code fails the test.
TextResult Fails(HRESULT hr) { return {hr, u""}; }
using IntegrexOp = std::function<HRESULT(CMazakIntegrex&, BSTR*)>;

using testing::HandshakeStart;
using testing::kHandshakeEnd;
// In head select mode this block stands between the handshake end and the closing M30, so such a
// finish holds an M30 of its own before the last one.
const std::u16string kLowerHead = u"P3\r\nM30\r\nG109L2\r\nP1\r\n(MOVE_LOWER_Z_SAFE)\r\nP2\r\nP3\r\n";
// The part of the load text that no selection changes: T5 is the tool number kLoadProbe passes,
// and #111 is VariablesBase 100 + 11.
const std::u16string kLoadProbeTail = u"G10.9X0\r\nG90G80G40\r\nT5M06\r\n#111 = 0.\r\n";

class IntegrexTest : public ::testing::Test {
 protected:
  // The machine name must match the second line of the selection files below, case included.
  // Measure later fills %x, %y and %z, so the point 1, 2, 3 becomes X1.000Y2.000Z3.000.
  IntegrexTest() {
    record.MachineID = 7;
    record.Units = 1;
    record.InterfaceType = 1;
    record.MachineName = u"MILL 2";
    record.ReqMeasString = u"G65P7007X%xY%yZ%z";
  }
  // The controller works on this very record and not on a snapshot: tests change fields after
  // attaching and expect the next text to follow.
  void Attach() { ASSERT_EQ(integrex.SetMachineDef(AddressOf(&record)), S_OK); }
  TextResult Text(const IntegrexOp& op) {
    return CallText([&](BSTR* out) { return op(integrex, out); });
  }
  // Binary mode keeps the line ends as the case spells them, and trunc drops the previous content.
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next operation reads it.
  void WriteSelection(const std::string& bytes) {
    std::ofstream(dir.path() / "Integrex.txt", std::ios::binary | std::ios::trunc) << bytes;
  }

  // Declared before integrex because members are built in this order and integrex takes
  // dir.path(); the directory also outlives the controller.
  test_support::TempDir dir{"kolvane-integrex-"};
  machines::MachineDefinition record;
  CMazakIntegrex integrex{dir.path()};
};

const IntegrexOp kLoadProbe = [](CMazakIntegrex& c, BSTR* o) { return c.DefaultLoadProbe(5, o); };
const IntegrexOp kSetup = [](CMazakIntegrex& c, BSTR* o) { return c.DefaultProgramSetup(o); };
const IntegrexOp kDisable = [](CMazakIntegrex& c, BSTR* o) { return c.DefaultDisableProbe(o); };
const IntegrexOp kFinish = [](CMazakIntegrex& c, BSTR* o) { return c.DefaultProgramFinish(o); };

// The three facts of the selection file: present, head select mode (first line
// "1" after trimming), machine selected (second line, trimmed, equal to
// MachineName, case and all).
TEST_F(IntegrexTest, SelectionFileDecidesTheHeadTexts) {
  struct Case {
    const char* what;
    const char* file;  // nullptr: no file
    bool handshake;
    std::u16string loadProbe, setup, disable, finish;
  } cases[] = {
      {"no file", nullptr, true, kLoadProbeTail, u"G65P7009\r\n" + HandshakeStart(u'1'), u"N9999\r\nG65P7001\r\n",
       kHandshakeEnd + u"M30\r\n"},
      {"head mode, machine selected", " 1 \r\nMILL 2\r\n", true, u"M902\r\nM300\r\nG110C2\r\nM200\r\n" + kLoadProbeTail,
       u"G109L1\r\nP1\r\nP2\r\nG65P7009\r\n" + HandshakeStart(u'2'), u"N9999\r\nG65P7001\r\n",
       kHandshakeEnd + kLowerHead + u"M30\r\n"},
      {"present, other machine in other case", "0\nmill 2\n", true, u"M901\r\nM200\r\n" + kLoadProbeTail,
       u"G65P7009\r\n" + HandshakeStart(u'1'), u"N9999\r\nG65P7001\r\n", kHandshakeEnd + u"M30\r\n"},
      {"head mode, no second line", "1", true, u"M901\r\nM200\r\n" + kLoadProbeTail,
       u"G109L1\r\nP1\r\nP2\r\nG65P7009\r\n" + HandshakeStart(u'1'), u"N9999\r\nG65P7001\r\n",
       kHandshakeEnd + kLowerHead + u"M30\r\n"},
      {"selected without head mode, blanks trimmed", "2\n\tMILL 2 \n", true,
       u"M902\r\nM300\r\nG110C2\r\nM200\r\n" + kLoadProbeTail, u"G65P7009\r\n" + HandshakeStart(u'2'),
       u"N9999\r\nG65P7001\r\n", kHandshakeEnd + u"M30\r\n"},
      {"empty file", "", true, u"M901\r\nM200\r\n" + kLoadProbeTail, u"G65P7009\r\n" + HandshakeStart(u'1'),
       u"N9999\r\nG65P7001\r\n", kHandshakeEnd + u"M30\r\n"},
      {"no handshake, selected", "1\nMILL 2\n", false, u"M902\r\nM300\r\nG110C2\r\nM200\r\n" + kLoadProbeTail,
       u"G109L1\r\nP1\r\nP2\r\nG65P7009\r\n", u"N9999\r\nG65P7001\r\n#611 = 2\r\n", kLowerHead + u"M30\r\n"},
      {"no handshake, not selected", "0\nMILL 3\n", false, u"M901\r\nM200\r\n" + kLoadProbeTail, u"G65P7009\r\n",
       u"N9999\r\nG65P7001\r\n#611 = 1\r\n", u"M30\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    // Removes the file of the previous case, so that no case depends on its place in the table.
    // The error_code overload reports trouble without throwing.
    fs::remove(dir.path() / "Integrex.txt", ec);
    if (c.file != nullptr) WriteSelection(c.file);
    // 1136 lies just outside the range 1133..1135 and so switches the handshake off.
    record.HandShake1 = c.handshake ? 1134 : 1136;
    Attach();
    // The second line decides here: a matching name gives M902, M300 and G110C2, another or a
    // missing name gives M901, and without a file neither appears. Head select mode has no say:
    // "1" alone still yields M901.
    EXPECT_EQ(Text(kLoadProbe), Ok(c.loadProbe));
    // Both lines count: the first adds the G109L1 block, the second picks the flag. "1" without a
    // second line therefore gives the block together with flag 1.
    EXPECT_EQ(Text(kSetup), Ok(c.setup));
    // The flag is written here only when the handshake is off; with it on, the program start has
    // already set #611.
    EXPECT_EQ(Text(kDisable), Ok(c.disable));
    // The lower-head block follows the first line alone and stays even when the handshake end
    // falls away.
    EXPECT_EQ(Text(kFinish), Ok(c.finish));
  }
}

// Every operation reads the file anew; a selection file that cannot be read is
// no error, only an absent file.
TEST_F(IntegrexTest, SelectionFileIsReadByEveryOperation) {
  // One attach serves the whole test, so a changed text can come only from a fresh read of the
  // file.
  Attach();
  WriteSelection("1\nMILL 2\n");
  EXPECT_EQ(Text(kLoadProbe), Ok(u"M902\r\nM300\r\nG110C2\r\nM200\r\n" + kLoadProbeTail));
  WriteSelection("0\nMILL 9\n");
  EXPECT_EQ(Text(kLoadProbe), Ok(u"M901\r\nM200\r\n" + kLoadProbeTail));
  fs::remove(dir.path() / "Integrex.txt");
  EXPECT_EQ(Text(kLoadProbe), Ok(kLoadProbeTail));
  // A directory under the file's name exists but cannot be read as a file. It must give the bare
  // tail, not the M901 text of a file that is present but empty.
  fs::create_directory(dir.path() / "Integrex.txt");
  EXPECT_EQ(Text(kLoadProbe), Ok(kLoadProbeTail));
}

// Without a directory of its own the controller reads the current directory.
TEST_F(IntegrexTest, DefaultWorkingDirectoryIsTheCurrentOne) {
  WriteSelection("1\nMILL 2\n");
  const fs::path previous = fs::current_path();
  // The current directory belongs to the whole process: it stays changed through construction,
  // attach and call, and is put back before the comparison.
  fs::current_path(dir.path());
  machines::MachineDefinition r = record;
  CMazakIntegrex here;
  ASSERT_EQ(here.SetMachineDef(AddressOf(&r)), S_OK);
  TextResult result = CallText([&](BSTR* o) { return here.DefaultLoadProbe(5, o); });
  fs::current_path(previous);
  EXPECT_EQ(result, Ok(u"M902\r\nM300\r\nG110C2\r\nM200\r\n" + kLoadProbeTail));
}

TEST_F(IntegrexTest, RecordAndNumberTexts) {
  record.TableAddress = 1;
  record.Table2Address = 2;
  Attach();
  EXPECT_EQ(Text([](CMazakIntegrex& c, BSTR* o) { return c.ProgramNumber(12, o); }), Ok(u"<12>"));
  // Table2Address is set, yet the last field stays 0, where CMazak would name #128. The digits in
  // [54] are the left and right precision.
  EXPECT_EQ(Text([](CMazakIntegrex& c, BSTR* o) { return c.OutputStoredPointBC(1, 2, 3, o); }),
            Ok(u"DPRNT[10*7*1*2*3*#124[54]*#125[54]*#126[54]*#127[54]*0]\r\n"));
  // Without a table a literal 0 takes the place of #127, so the record keeps its number of fields.
  record.TableAddress = 0;
  EXPECT_EQ(Text([](CMazakIntegrex& c, BSTR* o) { return c.OutputStoredPointBC(1, 2, 3, o); }),
            Ok(u"DPRNT[10*7*1*2*3*#124[54]*#125[54]*#126[54]*0*0]\r\n"));
}

// The table move normalises its angle and remembers it; a later measurement
// reports it in RptMeasZ + 1.
TEST_F(IntegrexTest, TableAngleTravelsWithTheMeasurement) {
  record.TableAddress = 1;
  record.MinWLimit = 0;
  record.MaxWLimit = 360;
  record.UnlockTable = u"M11";
  record.LockTable = u"M10";
  Attach();
  const IntegrexOp measure = [](CMazakIntegrex& c, BSTR* o) { return c.Measure(1, 2, 3, 0, 0, -1, 100, 2, 2, 3, o); };
  EXPECT_EQ(Text(measure), Ok(u"#127=0.00\r\nG65P7007X1.000Y2.000Z3.000"));  // before any table move
  // 370 - 360 = 10 is what the macro call carries, and the macro is 7000 + 3.
  EXPECT_EQ(Text([](CMazakIntegrex& c, BSTR* o) { return c.MoveTable(370, 50, o); }),
            Ok(u"M11\r\nG65P7003A10.0\r\nM10\r\n"));
  EXPECT_EQ(Text(measure), Ok(u"#127=10.00\r\nG65P7007X1.000Y2.000Z3.000"));
  // -45 + 360 = 315. Index 0 names the same table as MoveTable and updates the same remembered
  // angle.
  EXPECT_EQ(Text([](CMazakIntegrex& c, BSTR* o) { return c.MoveTables(-45, 50, 0, o); }),
            Ok(u"M11\r\nG65P7003A315.0\r\nM10\r\n"));
  EXPECT_EQ(Text(measure), Ok(u"#127=315.00\r\nG65P7007X1.000Y2.000Z3.000"));
  // The Integrex has no second table.
  EXPECT_EQ(Text([](CMazakIntegrex& c, BSTR* o) { return c.MoveTables(10, 50, 1, o); }), Fails(E_FAIL));
  // CMazak takes -1 for its second table as well, so here both indexes must fail instead of
  // falling back to the first table.
  EXPECT_EQ(Text([](CMazakIntegrex& c, BSTR* o) { return c.MoveTables(10, 50, -1, o); }), Fails(E_FAIL));
  // An angle outside the limits moves nothing and keeps the last angle.
  record.MinWLimit = -10;
  record.MaxWLimit = 10;
  // The refusal leaves no text at all, not even the M11 unlock line.
  EXPECT_EQ(Text([](CMazakIntegrex& c, BSTR* o) { return c.MoveTable(20, 50, o); }), Fails(E_FAIL));
  EXPECT_EQ(Text(measure), Ok(u"#127=315.00\r\nG65P7007X1.000Y2.000Z3.000"));
  // Without a table the measurement is the base one alone.
  record.TableAddress = 0;
  EXPECT_EQ(Text(measure), Ok(u"G65P7007X1.000Y2.000Z3.000"));
}

TEST_F(IntegrexTest, WristMovesByMacro) {
  record.WristAxis1 = u"B";
  record.WristUnlock1 = u"M12";
  record.WristLock1 = u"M13";
  Attach();
  // The second argument, 30, is the angle used and the 20 does not appear; the base move in CMazak
  // turns to the 20 instead. The macro is 7000 + 6.
  EXPECT_EQ(Text([](CMazakIntegrex& c, BSTR* o) { return c.MoveWrist(20, 30, o); }),
            Ok(u"M12\r\nG65P7006B30.0000\r\nM13\r\n"));
  record.WristUnlock1 = u"M";
  record.WristLock1 = u"";
  // A lock or unlock word of one character or none loses its line, while the move itself remains.
  EXPECT_EQ(Text([](CMazakIntegrex& c, BSTR* o) { return c.MoveWrist(20, -12.5, o); }),
            Ok(u"G65P7006B-12.5000\r\n"));
  record.MacroBase = u"?";
  EXPECT_EQ(Text([](CMazakIntegrex& c, BSTR* o) { return c.MoveWrist(20, 30, o); }), Fails(E_FAIL));
}

}  // namespace
}  // namespace kolvane::dialects

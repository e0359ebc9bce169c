// The text form: a dialect that differs from the base only in how it writes
// comments and program numbers is its constructor and one ProgramTextForm (the
// worked example of docs/adding-a-dialect.md), and every base operation that writes
// a comment, a program number or a correction program's first line follows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "generation/controller.h"
#include "machines/machine_codes.h"
#include "machines/program_text_form.h"
#include "tests/generation/controller_fixture.h"
#include "tests/support/portable.h"

namespace kolvane::generation::testing {
namespace {

// Comments run from ";" to the end of the line; program numbers are "O" and five
// digits, 1 to 99999; records are printed as the base prints them.
constexpr machines::ProgramTextForm kSemicolonForm = {
    u";", u"", u"O", u"", 5, 1, 99999, u"DPRNT[", u"]", u"POPEN", u"PCLOS",
};

class CSemicolonCtrl : public CController {
 public:
  CSemicolonCtrl() { SetTextForm(kSemicolonForm); }
};

using SemicolonTest = ControllerFixture<CSemicolonCtrl>;

using Op = HRESULT (*)(CController&, BSTR*);

struct Case {
  const char* name;
  Op op;
  TextResult expected;
};

TEST_F(SemicolonTest, CommentsAndProgramNumbersFollowTheForm) {
  record.MachineID = 3;
  record.UnitsMacro = 8008;
  record.UnitsAddress = 149;
  Attach();
  const Case cases[] = {
      {"a comment keeps its parentheses, a line break becomes a blank",
       [](CController& c, BSTR* o) { return c.Comment(u"probe (T1)\r\nG0 Z-5", o); },
       {S_OK, u";probe (T1) G0 Z-5\r\n"}},
      {"the header's comment", [](CController& c, BSTR* o) { return c.ProgramHeader(u"O00012", u"BORE", o); },
       {S_OK, u"O00012 ;BORE\r\n"}},
      {"a program number in five digits", [](CController& c, BSTR* o) { return c.ProgramNumber(12, o); },
       {S_OK, u"O00012"}},
      {"the last program number", [](CController& c, BSTR* o) { return c.ProgramNumber(99999, o); },
       {S_OK, u"O99999"}},
      {"a number above the range is refused", [](CController& c, BSTR* o) { return c.ProgramNumber(100000, o); },
       {E_FAIL, u""}},
      {"0 is no program number", [](CController& c, BSTR* o) { return c.ProgramNumber(0, o); }, {E_FAIL, u""}},
      {"a proposed program id", [](CController& c, BSTR* o) { return c.DefaultProgId(u" O12 ", o); },
       {S_OK, u"O00012\n"}},
      {"a program id without the letter", [](CController& c, BSTR* o) { return c.DefaultProgId(u"12", o); },
       {S_OK, u"O00001\n"}},
      {"the units test's comments", [](CController& c, BSTR* o) { return c.DefaultInchMMTest(o); },
       {S_OK, u"G65P8008\r\nIF[#149 LT 1.] GOTO 8888\r\nPOPEN\r\nDPRNT[6*3*95]\r\nPCLOS\r\n"
              u"GOTO 9999 ;END PROGRAM, UNITS MISMATCH\r\nN8888 ;REST OF PROGRAM\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text([&](BSTR* o) { return c.op(controller, o); }), c.expected);
  }
}

// The support macros: their headings are program numbers and comments of the form,
// and so are the comments inside them.
TEST_F(SemicolonTest, SupportMacrosFollowTheForm) {
  record.MacroType = 2;
  record.MacroStart = 9000;
  record.ProbeSizeAddress = 500;
  Attach();
  const TextResult end = Text([&](BSTR* o) { return controller.DefaultEndProgram(o); });
  ASSERT_EQ(end.hr, S_OK);
  for (const char16_t* line : {u"\r\nO09002 ;ORVANT 2D SUPPORT MACRO\r\n", u"\r\nO09001;ORVANT 1D SUPPORT MACRO\r\n",
                               u"#30=-#500 ;NEG X MOVE\r\n", u"N12 #30=#500 ;POS X MOVE\r\n",
                               u"\r\nN20 ;Y OR Z PROBING\r\n"})
    EXPECT_NE(end.text.find(line), std::u16string::npos) << platform::ToUtf8(line);
  EXPECT_EQ(end.text.find(u'('), std::u16string::npos);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The base correction program (the serial channel's, written to the file the host
// names) opens with the program name in the owner's program letters.
constexpr machines::ProgramTextForm kLetterPForm = {
    u"(", u")", u"P", u"", 0, INT32_MIN, INT32_MAX, u"DPRNT[", u"]", u"POPEN", u"PCLOS",
};

class CLetterPCtrl : public CController {
 public:
  CLetterPCtrl() { SetTextForm(kLetterPForm); }
};

using LetterPTest = ControllerFixture<CLetterPCtrl>;

TEST_F(LetterPTest, CorrectionProgramOpensInTheOwnersProgramLetters) {
  record.InterfaceType = machines::kInterfaceSerial;
  record.WearLength = 2000;
  Attach();
  test_support::TempDir dir("kolvane-text-form-");
  const std::filesystem::path file = dir.path() / "CORR.NC";
  ASSERT_EQ(controller.UpdateToolOffset(u"5", u"1000", platform::FromUtf8(file.string()), 0, 0.5), S_OK);
  EXPECT_EQ(ReadFile(file), "P1000\r\n#2005 = #2005 +   0.5000\r\nM30\r\n");
}

}  // namespace
}  // namespace kolvane::generation::testing

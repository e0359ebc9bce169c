// Host text in Siemens 840D programs: texts pasted into ORVWRITE records are
// refused (null output, a message) when a character would end their construct or
// when the record's string argument would pass its declared 199 characters; the
// controller generates normally afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/text.h"
#include "platform/user_message.h"
#include "siemens_fixture.h"

namespace kolvane::dialects::testing {
namespace {

using platform::UserMessageCapture;

struct Refusal {
  const char* what;
  const char16_t* operation;  // named in the message
  std::function<HRESULT(CSiemens&, BSTR*)> op;
};

class SiemensHostText : public SiemensTest {
 protected:
  void SetUp() override { Attach(kExternal); }

  // op is refused: E_FAIL, a null output, one message naming the operation.
  void ExpectRefused(const Refusal& r) {
    SCOPED_TRACE(r.what);
    UserMessageCapture messages;
    BSTR out = reinterpret_cast<BSTR>(this);  // must be overwritten with null
    EXPECT_EQ(r.op(siemens, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].text.find(r.operation), std::u16string::npos) << r.what;
  }
};

TEST_F(SiemensHostText, CharactersThatWouldBreakARecordAreRefused) {
  const Refusal refusals[] = {
      {"quote in a prompt", u"PromptTraceField",
       [](CSiemens& c, BSTR* o) { return c.PromptTraceField(u"end\")\r\nG0 Z-100 ;", 1, 2, o); }},
      {"line feed in a prompt", u"PromptTraceField",
       [](CSiemens& c, BSTR* o) { return c.PromptTraceField(u"a\nG0 Z-100", 1, 2, o); }},
      {"line separator in a prompt", u"PromptTraceField",
       [](CSiemens& c, BSTR* o) { return c.PromptTraceField(u"a\u2028b", 1, 2, o); }},
      {"line break in temperatures", u"DefaultTempComp",
       [](CSiemens& c, BSTR* o) { return c.DefaultTempComp(u"R1\r\nG0 Z-100", o); }},
      {"closing parenthesis in temperatures", u"DefaultTempComp",
       [](CSiemens& c, BSTR* o) { return c.DefaultTempComp(u"R1) G0 Z-100 (", o); }},
  };
  for (const Refusal& r : refusals) ExpectRefused(r);

  // Nothing changed: the next record is the ordinary one.
  EXPECT_EQ(CallText([&](BSTR* o) { return siemens.PromptTraceField(u"Load part", 1, 2, o); }),
            (TextResult{S_OK, u"ORVWRITE(ORV_FILE,\"20 5 1 2 Load part \")\r\n"}));
}

// The string argument of ORVWRITE is declared STRING[199]. Its length at run time
// counts the literal text as it is and each value the program converts (a variable
// or an expression) as kOrvValueWidth characters.
TEST_F(SiemensHostText, RecordsLongerThanTheStringArgumentAreRefused) {
  static_assert(kOrvStringLength == 199);
  // "20 5 1 2 " + prompt + " ": 10 characters besides the prompt.
  const std::u16string fits(kOrvStringLength - 10, u'p');
  EXPECT_EQ(CallText([&](BSTR* o) { return siemens.PromptTraceField(fits, 1, 2, o); }),
            (TextResult{S_OK, u"ORVWRITE(ORV_FILE,\"20 5 1 2 " + fits + u" \")\r\n"}));
  ExpectRefused({"prompt one too long", u"PromptTraceField", [&](CSiemens& c, BSTR* o) {
                   return c.PromptTraceField(fits + u"p", 1, 2, o);
                 }});

  // "11" Q "5" then each name hexadecimal in its quotes (4 digits a character, two
  // blanks), and the radius value: 28 + 4 * (characters of both names) with a value
  // of 20 characters.
  static_assert(kOrvValueWidth == 20);
  const std::u16string probe(20, u'a'), tip(22, u't');  // 42 characters: 196
  EXPECT_EQ(CallText([&](BSTR* o) { return siemens.ProbeRadiusID(probe, tip, o); }).hr, S_OK);
  ExpectRefused({"names one character too long", u"ProbeRadiusID", [&](CSiemens& c, BSTR* o) {
                   return c.ProbeRadiusID(probe + u"a", tip, o);
                 }});

  // "21" Q "5", then every expression as a value, a blank between two: 4 + 21 k.
  EXPECT_EQ(CallText([&](BSTR* o) { return siemens.DefaultTempComp(u"R1 R2 R3 R4 R5 R6 R7 R8 R9", o); }).hr, S_OK);
  ExpectRefused({"ten temperatures", u"DefaultTempComp",
                 [](CSiemens& c, BSTR* o) { return c.DefaultTempComp(u"R1 R2 R3 R4 R5 R6 R7 R8 R9 R10", o); }});
  // An expression longer than a value counts with its own length.
  const std::u16string longExpression = u"R1+" + std::u16string(190, u'1');  // 5 + 193 = 198 fits
  EXPECT_EQ(CallText([&](BSTR* o) { return siemens.DefaultTempComp(longExpression, o); }).hr, S_OK);
  ExpectRefused({"one long expression", u"DefaultTempComp", [&](CSiemens& c, BSTR* o) {
                   return c.DefaultTempComp(longExpression + u"12", o);
                 }});
}

// A program name of any length is cut into code-97 and code-98 pieces, none of
// which passes the string argument.
TEST_F(SiemensHostText, LongProgramNamesAreCutIntoPieces) {
  const std::u16string name(1000, u'N');
  TextResult r = CallText([&](BSTR* o) { return siemens.ProgramName(name, o); });
  ASSERT_EQ(r.hr, S_OK);
  size_t lines = 0, hexDigits = 0;
  for (size_t start = 0; start < r.text.size();) {
    const size_t end = r.text.find(u"\r\n", start);
    ASSERT_NE(end, std::u16string::npos);
    const std::u16string line = r.text.substr(start, end - start);
    EXPECT_LE(line.size(), kOrvStringLength) << platform::ToUtf8(line);
    if (lines > 0) {  // the piece between the last L and the closing R and parenthesis
      const size_t open = line.rfind(kL) + kL.size();
      hexDigits += line.size() - kR.size() - 1 - open;
    }
    ++lines;
    start = end + 2;
  }
  EXPECT_EQ(hexDigits, 4000u);
  EXPECT_EQ(lines, 1 + (4000 + 69) / 70);
}

}  // namespace
}  // namespace kolvane::dialects::testing

// Host text in generated programs: every base operation that pastes host text, with
// the texts that broke programs (comments made safe, data texts refused with a null
// output and a message), the controller generating normally afterwards, and ordinary
// texts passing unchanged. Then the constructs that only dialects paste into.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

#include "controller_fixture.h"
#include "generation/host_text.h"
#include "platform/text.h"
#include "platform/user_message.h"

namespace kolvane::generation::testing {
namespace {

using platform::UserMessageCapture;
using TextOp = std::function<HRESULT(CController&, std::u16string_view, BSTR*)>;

std::string Printable(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c == u'\r') out += "\\r";
    else if (c == u'\n') out += "\\n";
    else if (c < 0x20 || c >= 0x7F) out += "\\u" + std::to_string(static_cast<int>(c));
    else out += static_cast<char>(c);
  }
  return out;
}

// One operation that pastes a host text, with what it makes of an ordinary text.
struct HostTextOp {
  const char* name;
  TextOp op;
  std::function<std::u16string(std::u16string_view)> expected;
};

const HostTextOp kCommentOps[] = {
    {"Comment", [](CController& c, std::u16string_view t, BSTR* o) { return c.Comment(t, o); },
     [](std::u16string_view t) { return u"(" + std::u16string(t) + u")\r\n"; }},
    {"ProgramHeader", [](CController& c, std::u16string_view t, BSTR* o) { return c.ProgramHeader(u"O1000", t, o); },
     [](std::u16string_view t) { return u"O1000 (" + std::u16string(t) + u")\r\n"; }},
};

// MachineID 3, the initial record values (probe size address 501, precision 5 4).
const HostTextOp kDataOps[] = {
    {"PromptTraceField",
     [](CController& c, std::u16string_view t, BSTR* o) { return c.PromptTraceField(t, 1, 2, o); },
     [](std::u16string_view t) { return u"DPRNT[20*3*1*2*" + std::u16string(t) + u"]"; }},
    {"ProbeRadiusID", [](CController& c, std::u16string_view t, BSTR* o) { return c.ProbeRadiusID(t, u"TIP1", o); },
     [](std::u16string_view t) { return u"DPRNT[11*3*" + std::u16string(t) + u"*TIP1*#501[54]]\r\n"; }},
    {"ProbeRadiusID", [](CController& c, std::u16string_view t, BSTR* o) { return c.ProbeRadiusID(u"PRB1", t, o); },
     [](std::u16string_view t) { return u"DPRNT[11*3*PRB1*" + std::u16string(t) + u"*#501[54]]\r\n"; }},
    {"DefaultTempComp", [](CController& c, std::u16string_view t, BSTR* o) { return c.DefaultTempComp(t, o); },
     [](std::u16string_view t) {
       std::u16string starred(t);
       for (char16_t& ch : starred)
         if (ch == u' ') ch = u'*';
       return u"DPRNT[21*3*" + starred + u"]\r\n";
     }},
    {"DefaultWorkOffsetName",
     [](CController& c, std::u16string_view t, BSTR* o) { return c.DefaultWorkOffsetName(t, o); },
     [](std::u16string_view t) { return std::u16string(t) + u"\r\n"; }},
    {"ProgramHeader", [](CController& c, std::u16string_view t, BSTR* o) { return c.ProgramHeader(t, u"PART", o); },
     [](std::u16string_view t) { return std::u16string(t) + u" (PART)\r\n"; }},
};

// Texts that real comments, prompts and names hold: pasted as they are everywhere.
const std::u16string kOrdinaryTexts[] = {
    u"",
    u"BORE D2.0 AT X0 Y0",
    u"HOLE 1: DIA=12.5 +/-0.01, DEPTH 3*2",
    u"part_7-a;b",
    u"O7001",
    u"G54.1 P12",
    u"20.5 C",
    u"probe.prb",
    u"Bohrung \u00d820 gepr\u00fcft",
};

class HostTextTest : public ControllerTest {
 protected:
  void SetUp() override {
    record.MachineID = 3;
    Attach();
  }

  // The controller still generates as before: a comment, a prompt and the next label.
  void ExpectGeneratesNormally(int32_t expectedLabel) {
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.Comment(u"NEXT", o); }), (TextResult{S_OK, u"(NEXT)\r\n"}));
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.PromptTraceField(u"TURN PART", 5, 6, o); }),
              (TextResult{S_OK, u"DPRNT[20*3*5*6*TURN PART]"}));
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.WaitLocalVariableZero(500, o); }),
              (TextResult{S_OK, platform::Widen("N" + std::to_string(expectedLabel)) +
                                    u"\r\nG4P100\r\nIF[#500 GT 0] GOTO " +
                                    platform::Widen(std::to_string(expectedLabel)) + u"\r\n"}));
  }
};

TEST_F(HostTextTest, CommentsBecomeOneValidCommentWithStandIns) {
  struct Case {
    std::u16string text, safe;
  };
  const Case cases[] = {
      {u"check\r\nG0 Z-100", u"check G0 Z-100"},
      {u"check\nG0 Z-100\rG1", u"check G0 Z-100 G1"},
      {u"a) G0 Z-5 (", u"a] G0 Z-5 ["},
      {u"((nested))", u"[[nested]]"},
      {u"50% FEED\tSLOW", u"50 FEED SLOW"},
      {u"bell\x07" u"end\x7f", u"bellend"},
      {u"A\u2028B\u0085C\fD\vE", u"A B C D E"},
      {u"\r\n", u" "},
      {u"#100 = 1 [X] \"Q\"", u"#100 = 1 [X] \"Q\""},  // harmless inside a comment
  };
  UserMessageCapture messages;
  for (const HostTextOp& op : kCommentOps) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(op.name) + " " + Printable(c.text));
      const TextResult r = CallText([&](BSTR* o) { return op.op(controller, c.text, o); });
      EXPECT_EQ(r, (TextResult{S_OK, op.expected(c.safe)}));
      // Exactly one comment: one opening, one closing parenthesis, one line end.
      const size_t open = r.text.find(u'(');
      EXPECT_EQ(r.text.find_first_of(u"()", open + 1), r.text.size() - 3);
      EXPECT_EQ(r.text.find_first_of(u"\r\n"), r.text.size() - 2);
    }
  }
  EXPECT_TRUE(messages.messages().empty());
  ExpectGeneratesNormally(1);
}

TEST_F(HostTextTest, DataTextsAreRefusedWithNullOutputAndAMessage) {
  struct Case {
    std::u16string text;
    std::u16string character;  // as the message names it
    bool dprntOnly;            // refused in DPRNT texts, a plain program line holds it
  };
  const Case cases[] = {
      {u"check\r\nG0 Z-100", u"a line break (carriage return)", false},
      {u"G54\nG0 Z-5", u"a line break (line feed)", false},
      {u"A\u2028B", u"a line break (U+2028)", false},
      {u"TURN]PART", u"the character \"]\"", true},
      {u"X[53]", u"the character \"[\"", true},
      {u"#100", u"the character \"#\"", true},
      {u"50%", u"the character \"%\"", false},  // the tape mark: DPRNT and program line alike
  };
  int32_t label = 1;
  for (const HostTextOp& op : kDataOps) {
    const bool dprnt = std::string(op.name) != "DefaultWorkOffsetName" && std::string(op.name) != "ProgramHeader";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(op.name) + " " + Printable(c.text));
      UserMessageCapture messages;
      // A stale value in the output is not the caller's result: it must come back null.
      const platform::Bstr stale(u"stale");
      BSTR raw = stale.get();
      const HRESULT hr = op.op(controller, c.text, &raw);
      platform::Bstr result = platform::Bstr::Adopt(raw != stale.get() ? raw : nullptr);
      if (raw == stale.get()) ADD_FAILURE() << "output left as it was";
      if (c.dprntOnly && !dprnt) {
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(result.str(), op.expected(c.text));
        EXPECT_TRUE(messages.messages().empty());
        continue;
      }
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_EQ(result.get(), nullptr);
      ASSERT_EQ(messages.messages().size(), 1u);
      const std::u16string& text = messages.messages()[0].text;
      EXPECT_EQ(text.rfind(platform::Widen(op.name) + u": ", 0), 0u) << Printable(text);
      EXPECT_NE(text.find(c.character), std::u16string::npos) << Printable(text);
      EXPECT_EQ(messages.messages()[0].caption, kHostTextMessageCaption);
    }
    ExpectGeneratesNormally(label++);
  }
}

TEST_F(HostTextTest, RefusalMessageNamesOperationCharacterAndPosition) {
  UserMessageCapture messages;
  BSTR out = nullptr;
  EXPECT_EQ(controller.PromptTraceField(u"TURN]PART", 1, 2, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(controller.DefaultWorkOffsetName(u"G54\r\nG0 Z-100", &out), E_FAIL);
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].text,
            u"PromptTraceField: the text \"TURN]PART\" holds the character \"]\" at position 5, which a DPRNT "
            u"text cannot hold. Change the text and generate again.");
  EXPECT_EQ(messages.messages()[1].text,
            u"DefaultWorkOffsetName: the text \"G54  G0 Z-100\" holds a line break (carriage return) at position 4, "
            u"which a program line cannot hold. Change the text and generate again.");
  // A long text is quoted only in part.
  EXPECT_EQ(controller.DefaultTempComp(std::u16string(70, u'T') + u"#", &out), E_FAIL);
  ASSERT_EQ(messages.messages().size(), 3u);
  EXPECT_EQ(messages.messages()[2].text, u"DefaultTempComp: the text \"" + std::u16string(60, u'T') +
                                             u"...\" holds the character \"#\" at position 71, which a DPRNT text "
                                             u"cannot hold. Change the text and generate again.");
}

TEST_F(HostTextTest, OrdinaryTextsPassUnchanged) {
  UserMessageCapture messages;
  for (std::span<const HostTextOp> ops : {std::span<const HostTextOp>(kCommentOps), std::span<const HostTextOp>(kDataOps)}) {
    for (const HostTextOp& op : ops) {
      for (const std::u16string& text : kOrdinaryTexts) {
        SCOPED_TRACE(std::string(op.name) + " " + Printable(text));
        EXPECT_EQ(CallText([&](BSTR* o) { return op.op(controller, text, o); }),
                  (TextResult{S_OK, op.expected(text)}));
      }
    }
  }
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(HostTextTest, EncodedOrParsedTextsAreSafeAsTheyAre) {
  UserMessageCapture messages;
  // The program name travels hexadecimal-encoded; the program id is read as a number.
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProgramName(u"A]\r\n", o); }),
            (TextResult{S_OK, u"POPEN\r\nDPRNT[1*3*I*0041005d000d000a]\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultProgId(u"O12\r\nG0 Z-100", o); }),
            (TextResult{S_OK, u"O  12\n"}));
  // Family 64 prints no probe-radius record, so its names are not looked at.
  controller.put_MacroType(64);
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProbeRadiusID(u"P]", u"T\r\n", o); }), (TextResult{S_OK, u""}));
  EXPECT_TRUE(messages.messages().empty());
}

// The constructs the base does not paste into itself, used by the dialects.
TEST(HostTextRule, EveryConstruct) {
  using C = HostTextConstruct;
  struct Case {
    C construct;
    std::u16string text;
    std::u16string safe;  // the text to paste; empty with refusedAt set when refused
    size_t refusedAt = std::u16string::npos;
  };
  const Case cases[] = {
      {C::kLineComment, u"a) (b\r\nG0\tZ-5", u"a) (b G0 Z-5"},
      {C::kLineComment, u"50% \"q\" 'p' ]", u"50% \"q\" 'p' ]"},
      {C::kQuotedComment, u"say \"hi\")\n", u"say 'hi') "},
      {C::kParenthesisedText, u"P1 T1", u"P1 T1"},
      {C::kParenthesisedText, u"P1) G0", u"", 2},
      {C::kParenthesisedText, u"(P1", u"(P1"},
      {C::kQuotedString, u"name \"x", u"", 5},
      {C::kQuotedString, u"it's ]#", u"it's ]#"},
      {C::kPutText, u"it's", u"", 2},
      {C::kPutText, u"say \"hi\" #1", u"say \"hi\" #1"},
      {C::kPutText, u"a\rb", u"", 1},
      {C::kProgramLine, u"G55 (X) #1 ]", u"G55 (X) #1 ]"},
      {C::kProgramLine, u"\nG55", u"", 0},
      {C::kProgramLine, u"A%", u"", 1},
      {C::kPlainLine, u"%_N_PART_MPF G1", u"%_N_PART_MPF G1"},
      {C::kPlainLine, u"P\vX", u"", 1},
      {C::kNcName, u"PART-7_A.H", u"PART-7_A.H"},
      {C::kNcName, u"AB;C.H", u"", 2},
      {C::kNcName, u"AB C", u"", 2},
      {C::kNcName, u"AB\tC", u"", 2},
      {C::kSideFileLine, u"G247 Q339 = +3; $$ $~", u"G247 Q339 = +3; $$ $~"},
      {C::kSideFileLine, u"$3", u"$3"},
      {C::kSideFileLine, u"$$EVIL", u"", 1},
      {C::kSideFileLine, u"$~", u"", 1},
      {C::kSideFileLine, u"X\u2029", u"", 1},
      {C::kDprntText, u"A*B", u"A*B"},
      {C::kPrintFormatText, u"C:/Jobs/Bore [1].prg #2 'x'", u"C:/Jobs/Bore [1].prg #2 'x'"},
      {C::kPrintFormatText, u"50%", u"", 2},
      {C::kPrintFormatText, u"a\"b", u"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.text));
    UserMessageCapture messages;
    EXPECT_EQ(RefusedHostTextCharacter(c.text, c.construct), c.refusedAt);
    const auto pasted = HostText(u"Op", c.text, c.construct);
    if (c.refusedAt == std::u16string::npos) {
      ASSERT_TRUE(pasted.has_value());
      EXPECT_EQ(*pasted, c.safe);
      EXPECT_TRUE(messages.messages().empty());
    } else {
      EXPECT_FALSE(pasted.has_value());
      EXPECT_EQ(messages.messages().size(), 1u);
    }
  }
  // Nested constructs: a prompt in a DPRNT inside a parenthesised comment.
  const std::u16string inner = *HostText(u"Op", u"(TURN)", C::kDprntText);
  EXPECT_EQ(SafeCommentText(u"DPRNT[" + inner + u"]", C::kParenthesisedComment), u"DPRNT[[TURN]]");
  BSTR out = platform::AllocBstr(u"x");
  BSTR held = out;
  EXPECT_EQ(RefusedHostText(&out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  SysFreeString(held);
  EXPECT_EQ(RefusedHostText(nullptr), E_FAIL);
}

}  // namespace
}  // namespace kolvane::generation::testing

// The Tcl binding on the real interpreter: loading, sourcing, the procedure call
// through tclx, its failure report, the answer buffer and "ScriptDebug".
#include "scripting/script_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/bstr.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "scripting/script_args.h"
#include "tcl_test_support.h"

namespace kolvane::scripting {
namespace {

using platform::Bstr;
using platform::UserMessageCapture;
using namespace testing;

class ScriptSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    WriteTclLibrary(dir_.path());
    WriteText(Header(), kTclxHeader);
  }
  std::filesystem::path Header() const { return dir_.path() / "Header.tcl"; }
  std::filesystem::path Script() const { return dir_.path() / "Script.tcl"; }

  // Opens the session on the scripts; the controller script holds body.
  HRESULT Open(const std::string& body) {
    WriteText(Script(), body);
    return session_.Open(dir_.path().u16string() + u"/", Header().u16string(), Script().u16string());
  }
  HRESULT Call(const char* proc, std::string_view args, std::u16string* answer) {
    Bstr out;
    HRESULT hr = session_.CallScriptProc(proc, args, out.out());
    *answer = out.str();
    return hr;
  }

  TempDir dir_;
  ScriptSession session_;
};

TEST_F(ScriptSessionTest, CallsTheProcedureAndKeepsItsAnswer) {
  KOLVANE_NEEDS_TCL();
  ASSERT_EQ(Open("proc Join args { return [join $args |] }\n"), S_OK);
  EXPECT_EQ(session_.LastReturnCode(), 0);
  std::u16string answer;
  EXPECT_EQ(Call("Join", "1 {a b} 2.500000", &answer), S_OK);
  EXPECT_EQ(answer, u"1|a b|2.500000");
  EXPECT_STREQ(session_.ResultBuffer(), "1|a b|2.500000");
  // Without arguments the command ends in one space; the procedure gets no words.
  EXPECT_EQ(Call("Join", "", &answer), S_OK);
  EXPECT_EQ(answer, u"");
}

TEST_F(ScriptSessionTest, FailedProcedureReportsAndKeepsThePreviousAnswer) {
  KOLVANE_NEEDS_TCL();
  ASSERT_EQ(Open("proc Ok {} { return 42 }\nproc Fail {a} { error \"no $a\" }\n"), S_OK);
  std::u16string answer;
  ASSERT_EQ(Call("Ok", "", &answer), S_OK);

  UserMessageCapture messages;
  EXPECT_EQ(Call("Fail", "x", &answer), E_FAIL);
  EXPECT_EQ(answer, u"Tcl Script Error");
  EXPECT_STREQ(session_.ResultBuffer(), "42");
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, u"TCL Command Failed: tclx Fail x Error: no x");

  // An unknown procedure, called without arguments: the command text shows the
  // trailing space before " Error: ".
  EXPECT_EQ(Call("Missing", "", &answer), E_FAIL);
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[1].text, u"TCL Command Failed: tclx Missing  Error: invalid command name \"Missing\"");
}

TEST_F(ScriptSessionTest, UnsetAnswerIsEmpty) {
  KOLVANE_NEEDS_TCL();
  ASSERT_EQ(Open("proc tclx args { unset -nocomplain ::tclResult }\n"), S_OK);
  std::u16string answer = u"x";
  EXPECT_EQ(Call("Anything", "", &answer), S_OK);
  EXPECT_EQ(answer, u"");
}

TEST_F(ScriptSessionTest, LongTextIsCutAt511) {
  KOLVANE_NEEDS_TCL();
  ASSERT_EQ(Open("proc Long {n} { return [string repeat y $n] }\nproc Echo {a} { return $a }\n"), S_OK);
  std::u16string answer;
  ASSERT_EQ(Call("Long", "600", &answer), S_OK);
  EXPECT_EQ(answer, std::u16string(511, u'y'));
  EXPECT_EQ(std::string(session_.ResultBuffer()), std::string(511, 'y'));

  // A command longer than 511 characters is cut: the braced word is left open and
  // Tcl refuses the command; the message is cut as well.
  UserMessageCapture messages;
  ScriptArgs args;
  args.Text(std::u16string(600, u'x'));
  EXPECT_EQ(Call("Echo", args.str(), &answer), E_FAIL);
  ASSERT_EQ(messages.messages().size(), 1u);
  const std::u16string& text = messages.messages()[0].text;
  EXPECT_EQ(text.size(), 511u);
  EXPECT_EQ(text.substr(0, 31), u"TCL Command Failed: tclx Echo {");
  EXPECT_EQ(std::string(session_.ResultBuffer()), std::string(511, 'y'));
}

TEST_F(ScriptSessionTest, ScriptDebugRereadsBothScripts) {
  KOLVANE_NEEDS_TCL();
  struct Case {
    const char* debug;  // Tcl text that sets ScriptDebug, or nothing
    bool reread;
  };
  const Case cases[] = {{"", false}, {"set ScriptDebug 0\n", false}, {"set ScriptDebug {}\n", false},
                        {"set ScriptDebug 1\n", true}, {"set ScriptDebug 10\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.debug);
    ScriptSession session;
    WriteText(Script(), std::string(c.debug) + "proc Version {} { return old }\n");
    ASSERT_EQ(session.Open(dir_.path().u16string() + u"/", Header().u16string(), Script().u16string()), S_OK);
    WriteText(Script(), std::string(c.debug) + "proc Version {} { return new }\n");
    Bstr out;
    ASSERT_EQ(session.CallScriptProc("Version", "", out.out()), S_OK);
    EXPECT_EQ(out.str(), c.reread ? u"new" : u"old");
  }
}

TEST_F(ScriptSessionTest, ScriptDebugKeepsCallingWhenTheEditedScriptFails) {
  KOLVANE_NEEDS_TCL();
  ASSERT_EQ(Open("set ScriptDebug 1\nproc Version {} { return old }\n"), S_OK);
  WriteText(Script(), "proc Version {} { return new }\nerror broken\n");
  std::u16string answer;
  EXPECT_EQ(Call("Version", "", &answer), S_OK);
  EXPECT_EQ(answer, u"new");
  EXPECT_EQ(session_.LastReturnCode(), 1);
}

// The header script is sourced again first; when it fails, the controller script is
// not re-read, and the call still runs.
TEST_F(ScriptSessionTest, ScriptDebugRereadsTheHeaderFirst) {
  KOLVANE_NEEDS_TCL();
  ASSERT_EQ(Open("set ScriptDebug 1\nproc Version {} { return old }\n"), S_OK);
  WriteText(Header(), std::string(kTclxHeader) + "error {header broken}\n");
  WriteText(Script(), "proc Version {} { return new }\n");
  std::u16string answer;
  EXPECT_EQ(Call("Version", "", &answer), S_OK);
  EXPECT_EQ(answer, u"old");
  EXPECT_EQ(session_.LastReturnCode(), 1);
  // A header that runs again lets the edited controller script in.
  WriteText(Header(), std::string(kTclxHeader) + "set ::headerRuns [incr ::headerRuns]\n");
  EXPECT_EQ(Call("Version", "", &answer), S_OK);
  EXPECT_EQ(answer, u"new");
  EXPECT_EQ(session_.LastReturnCode(), 0);
  EXPECT_STREQ(session_.Interpreter().GetVar("headerRuns"), "1");
}

TEST_F(ScriptSessionTest, FailingScriptsAndInit) {
  KOLVANE_NEEDS_TCL();
  // A failing controller script: E_FAIL, the interpreter stays and says why.
  EXPECT_EQ(Open("proc Early {} { return early }\nerror {script broken}\n"), E_FAIL);
  EXPECT_EQ(session_.LastReturnCode(), 1);
  EXPECT_STREQ(session_.ResultText(), "script broken");
  std::u16string answer;
  EXPECT_EQ(Call("Early", "", &answer), S_OK);
  EXPECT_EQ(answer, u"early");

  // A library directory whose init.tcl fails: Tcl_Init fails, no script runs.
  std::filesystem::create_directories(dir_.path() / "broken");
  WriteText(dir_.path() / "broken" / "init.tcl", "error {init.tcl is broken}\n");
  ScriptSession bare;
  EXPECT_EQ(bare.Open(dir_.path().u16string() + u"/broken/", Header().u16string(), Script().u16string()), E_FAIL);
  EXPECT_TRUE(bare.HasInterpreter());
  EXPECT_EQ(bare.LastReturnCode(), -1);
  EXPECT_NE(std::string(bare.ResultText()).find("init.tcl"), std::string::npos);

  // A library directory without Tcl's own scripts falls back to the system's Tcl
  // library, and the scripts run.
  WriteText(Script(), "proc Early {} { return early }\n");
  ScriptSession fallback;
  EXPECT_EQ(fallback.Open(dir_.path().u16string() + u"/nowhere/", Header().u16string(), Script().u16string()), S_OK)
      << fallback.ResultText();
}

TEST_F(ScriptSessionTest, WithoutTclNothingRuns) {
  WriteText(Script(), "exec touch " + (dir_.path() / "ran").string() + "\n");
  // A missing library, and a library that is not Tcl (no Tcl_CreateInterp).
  for (const char* library : {"/nonexistent/libtcl8.6.so", "libm.so.6"}) {
    SCOPED_TRACE(library);
    ScopedEnv env("KOLVANE_TCL_LIBRARY", library);
    ScriptSession session;
    EXPECT_EQ(session.Open(dir_.path().u16string() + u"/", Header().u16string(), Script().u16string()), E_FAIL);
    EXPECT_FALSE(session.HasInterpreter());
    EXPECT_STREQ(session.ResultText(), "");
    BSTR out = nullptr;
    EXPECT_EQ(session.CallScriptProc("Any", "", &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ran"));
}

TEST_F(ScriptSessionTest, NullOutputDoesNothing) {
  KOLVANE_NEEDS_TCL();
  ASSERT_EQ(Open("proc Touch {} { set ::touched 1 }\n"), S_OK);
  EXPECT_EQ(session_.CallScriptProc("Touch", "", nullptr), E_FAIL);
  EXPECT_EQ(session_.Interpreter().GetVar("touched"), nullptr);
}

// Hostile text in a string argument arrives unchanged and runs nothing.
TEST_F(ScriptSessionTest, ArgumentsCannotRunCommands) {
  KOLVANE_NEEDS_TCL();
  const std::string marker = (dir_.path() / "pwned").string();
  ASSERT_EQ(Open("proc Echo {a} { return $a }\nproc EchoWords args { return [join $args |] }\n"), S_OK);
  const std::u16string run = u"[exec touch " + std::filesystem::path(marker).u16string() + u"]";
  const std::u16string hostile[] = {
      run,
      u"} " + run + u" {",
      u"}; exec touch " + std::filesystem::path(marker).u16string() + u"; #",
      u"$tcl_library",
      u"{*}" + run,
      u"tail\\",
      u"{",
      u"\"quoted\" ; [x]",
      u"line1\nline2\r\n\t",
      u"",
      u"  spaced  ",
      u"ordinary comment 1.5",
  };
  for (const std::u16string& text : hostile) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    ScriptArgs args;
    args.Text(text);
    std::u16string answer;
    EXPECT_EQ(Call("Echo", args.str(), &answer), S_OK);
    EXPECT_EQ(answer, text);
  }
  // Text passed as its words: split at white space, every piece one word.
  ScriptArgs words;
  words.Words(u" G54 " + run + u" $x ");
  std::u16string answer;
  EXPECT_EQ(Call("EchoWords", words.str(), &answer), S_OK);
  EXPECT_EQ(answer, u"G54|[exec|touch|" + std::filesystem::path(marker).u16string() + u"]|$x");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// A plain argument list (numbers and letters) goes to Tcl as its words; the
// procedure must see exactly what the command text gives it, and a failure must be
// reported with the same text, whatever the procedure answers with.
TEST_F(ScriptSessionTest, PlainWordsReadAsTheCommandText) {
  KOLVANE_NEEDS_TCL();
  ASSERT_EQ(Open("proc Join args { return [join $args |] }\n"
                 "proc Count args { return [llength $args] }\n"
                 "proc Fail args { error \"no [join $args ,]\" }\n"
                 "proc Break args { return -code break }\n"
                 "proc Continue args { return -code continue }\n"
                 "proc Return args { return -code return done }\n"
                 "proc Level args { return [info level] }\n"),
            S_OK);
  const double inf = std::numeric_limits<double>::infinity();
  ScriptArgs lists[4];
  lists[0].Real(1).Real(-2.5).Real(-0.0).Real(1e300).Int(-7).Letter('B');
  lists[1].Real(inf).Real(-inf).Real(std::nan("")).Int(0);
  // lists[2]: no arguments at all
  for (int i = 0; i < 17; ++i) lists[3].Int(i);  // more words than a plain list holds
  ASSERT_TRUE(lists[0].plain() && lists[1].plain() && lists[2].plain());
  ASSERT_FALSE(lists[3].plain());
  for (const char* proc : {"Join", "Count", "Fail", "Break", "Continue", "Return", "Level", "Missing"})
    for (const ScriptArgs& args : lists) {
      SCOPED_TRACE(std::string(proc) + " " + std::string(args.str()));
      UserMessageCapture messages;
      Bstr byText, byWords;
      const HRESULT textResult = session_.CallScriptProc(proc, std::string_view(args.str()), byText.out());
      const std::string textBuffer = session_.ResultBuffer();
      const HRESULT wordResult = session_.CallScriptProc(proc, args, byWords.out());
      EXPECT_EQ(wordResult, textResult);
      EXPECT_EQ(byWords.str(), byText.str());
      EXPECT_EQ(session_.ResultBuffer(), textBuffer);
      ASSERT_EQ(messages.messages().size() % 2, 0u);
      for (size_t m = 0; m < messages.messages().size() / 2; ++m)
        EXPECT_EQ(messages.messages()[2 * m + 1].text, messages.messages()[2 * m].text);
    }
}

// The argument words of one call never change under a script that keeps them
// (in a variable, a list, the interpreter's result) or turned them into another
// kind of value, however many calls follow.
TEST_F(ScriptSessionTest, KeptArgumentsKeepTheirText) {
  KOLVANE_NEEDS_TCL();
  ASSERT_EQ(Open("proc Keep {a b c} { lappend ::kept $a; set ::last $b; expr {$c + 0}; llength $a;"
                 " return [join $::kept ,]/$::last/$c }\n"
                 "proc Echo {a} { return $a }\n"),
            S_OK);
  std::string expected;
  for (int i = 0; i < 4; ++i) {
    ScriptArgs args;
    args.Real(i + 0.5).Int(10 * i).Int(i);
    Bstr out;
    ASSERT_EQ(session_.CallScriptProc("Keep", args, out.out()), S_OK);
    expected += (i == 0 ? "" : ",") + std::to_string(i) + ".500000";
    EXPECT_EQ(std::string(session_.ResultBuffer()), expected + "/" + std::to_string(10 * i) + "/" + std::to_string(i));
  }
  // Words of the same length one call after another, read as text, as characters
  // and as numbers.
  const char* const reads[] = {"proc Read {a b} { return <$a|$b> }",
                               "proc Read {a b} { return [string index $a 0][string range $b end-1 end] }",
                               "proc Read {a b} { return [expr {$a + $b}] }"};
  for (const char* read : reads) {
    SCOPED_TRACE(read);
    ASSERT_EQ(session_.Interpreter().Eval(read), 0);
    std::string previous;
    for (int i = 1; i <= 3; ++i) {
      ScriptArgs args;
      args.Real(i + 0.25).Int(10 + i);
      Bstr out;
      ASSERT_EQ(session_.CallScriptProc("Read", std::string_view(args.str()), out.out()), S_OK);
      const std::string expected = session_.ResultBuffer();
      ASSERT_EQ(session_.CallScriptProc("Read", args, out.out()), S_OK);
      EXPECT_EQ(std::string(session_.ResultBuffer()), expected) << i;
      EXPECT_NE(expected, previous);
      previous = expected;
    }
  }
  ASSERT_EQ(session_.Interpreter().Eval("join $::kept ,"), 0);
  EXPECT_EQ(std::string(session_.ResultText()), expected);
  // The interpreter's result holds the word of the last call.
  ScriptArgs first, second;
  first.Int(7);
  second.Int(8);
  Bstr out;
  ASSERT_EQ(session_.CallScriptProc("Echo", first, out.out()), S_OK);
  ASSERT_EQ(session_.Interpreter().Eval("proc tclx {name args} { set ::tclResult [$name {*}$args]; return $args }"), 0);
  ASSERT_EQ(session_.CallScriptProc("Echo", first, out.out()), S_OK);
  EXPECT_STREQ(session_.ResultText(), "7");
  ASSERT_EQ(session_.CallScriptProc("Echo", second, out.out()), S_OK);
  EXPECT_STREQ(session_.ResultText(), "8");
  EXPECT_STREQ(session_.ResultBuffer(), "8");
}

// The answer reaches the caller whole, whatever its length, and text beyond ASCII
// is converted as narrow text is.
TEST_F(ScriptSessionTest, AnswersOfEveryLength) {
  KOLVANE_NEEDS_TCL();
  ASSERT_EQ(Open("proc Part {n} { return [string range {G01X1.5Y-2.25Z0.125F500;N10} 0 [expr {$n - 1}]] }\n"
                 "proc Accent {} { return \"X\u00e9\u00c5Z\" }\n"),
            S_OK);
  const std::string full = "G01X1.5Y-2.25Z0.125F500;N10";
  for (int n = 0; n <= static_cast<int>(full.size()); ++n) {
    ScriptArgs args;
    args.Int(n);
    Bstr out;
    ASSERT_EQ(session_.CallScriptProc("Part", args, out.out()), S_OK);
    EXPECT_EQ(out.str(), platform::Widen(full.substr(0, n))) << n;
  }
  Bstr out;
  ASSERT_EQ(session_.CallScriptProc("Accent", ScriptArgs(), out.out()), S_OK);
  EXPECT_EQ(out.str(), platform::FromNarrow(session_.ResultBuffer()));
  // The answer is not ASCII (how many bytes its accents take depends on the
  // encoding the system reads the script in), so it took the code-page route.
  const std::string_view answer = session_.ResultBuffer();
  EXPECT_TRUE(std::any_of(answer.begin(), answer.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      << answer;
}

// "ScriptDebug" is followed through every way a script can change it: set and
// unset at the global level, from inside a procedure, through upvar, set again
// after an unset, turned into an array.
TEST_F(ScriptSessionTest, ScriptDebugFollowsEveryChange) {
  KOLVANE_NEEDS_TCL();
  ASSERT_EQ(Open("proc Version {} { return 1 }\n"
                 "proc SetDebug {v} { global ScriptDebug; set ScriptDebug $v }\n"
                 "proc LinkDebug {v} { upvar #0 ScriptDebug d; set d $v }\n"),
            S_OK);
  struct Case {
    const char* change;  // Tcl text run between two calls
    bool reread;         // the next call sources the scripts again
  };
  const Case cases[] = {
      {"set ScriptDebug 1", true},          {"set ScriptDebug 0", false},      {"set ScriptDebug 1", true},
      {"unset ScriptDebug", false},         {"set ScriptDebug 1", true},       {"unset ScriptDebug", false},
      {"unset -nocomplain ScriptDebug", false}, {"SetDebug 10", true},      {"SetDebug {}", false},
      {"LinkDebug 1", true},                {"LinkDebug x1", false},           {"set ScriptDebug 1", true},
      {"unset ScriptDebug; array set ScriptDebug {a 1}", false}, {"unset ScriptDebug; set ScriptDebug 1", true},
  };
  int version = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    ASSERT_EQ(session_.Interpreter().Eval(c.change), 0) << session_.ResultText();
    WriteText(Script(), "proc Version {} { return " + std::to_string(++version) + " }\n"
                        "proc SetDebug {v} { global ScriptDebug; set ScriptDebug $v }\n"
                        "proc LinkDebug {v} { upvar #0 ScriptDebug d; set d $v }\n");
    std::u16string answer;
    ASSERT_EQ(Call("Version", "", &answer), S_OK);
    if (c.reread)
      EXPECT_EQ(answer, platform::Widen(std::to_string(version)));
    else
      EXPECT_NE(answer, platform::Widen(std::to_string(version)));
    // Make the scripts current again for the next case.
    ASSERT_EQ(session_.Interpreter().EvalFile(Script().string()), 0);
  }
  // A procedure of the call itself that sets the flag makes the next call re-read.
  ASSERT_EQ(session_.Interpreter().Eval("unset -nocomplain ScriptDebug; proc Version {} { set ::ScriptDebug 1; return in }"), 0);
  WriteText(Script(), "proc Version {} { return edited }\n");
  std::u16string answer;
  ASSERT_EQ(Call("Version", "", &answer), S_OK);
  EXPECT_EQ(answer, u"in");
  ASSERT_EQ(Call("Version", "", &answer), S_OK);
  EXPECT_EQ(answer, u"edited");
}

}  // namespace
}  // namespace kolvane::scripting

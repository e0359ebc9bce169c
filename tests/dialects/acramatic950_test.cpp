// CAcramatic950: the PRT records with their 97/98 pieces, the probing subroutine
// L222 at the program's end, its own defaults and the attach (what it shares with
// the Acramatic 2100 is tested in acramatic_test.cpp).
#include "dialects/acramatic950.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "interactive/interactive_acramatic950.h"
#include "platform/user_message.h"
#include "tests/generation/controller_fixture.h"

namespace kolvane::dialects {
namespace {

using generation::testing::CallText;
using generation::testing::TextResult;
using Acramatic950Test = generation::testing::ControllerFixture<CAcramatic950>;

using TextOp = std::function<HRESULT(CAcramatic950&, BSTR*)>;
struct TextCase {
  const char* name;
  TextOp op;
  std::u16string expected;
};

TEST_F(Acramatic950Test, AttachInstallsTheCorrectionProgramChannel) {
  record.InterfaceType = 1;
  Attach();
  auto* channel = dynamic_cast<interactive::CInteractiveAcramatic950*>(controller.Channel());
  ASSERT_NE(channel, nullptr);
  // Attaching again keeps the channel; a "#f:" connection replaces it by the file channel.
  Attach();
  EXPECT_EQ(controller.Channel(), channel);
  record.ConnectionText = u"#f:/tmp/x";
  Attach();
  EXPECT_EQ(dynamic_cast<interactive::CInteractiveAcramatic950*>(controller.Channel()), nullptr);
  EXPECT_NE(controller.Channel(), nullptr);
}

TEST_F(Acramatic950Test, RecordsAndStatements) {
  record.MachineID = 5;
  Attach();
  const TextCase cases[] = {
      {"ExecuteEnd", [](CAcramatic950& c, BSTR* o) { return c.DefaultExecuteEnd(o); },
       u"(PRT,=\"3 5\")\r\n(PRT,=\"9 5\")\r\n"},
      {"Evaluate", [](CAcramatic950& c, BSTR* o) { return c.Evaluate(-1, 2147483647, o); },
       u"(PRT,=\"4 5 -1 2147483647\")\r\n"},
      {"AlignmentID", [](CAcramatic950& c, BSTR* o) { return c.AlignmentID(1, 2, o); },
       u"(PRT,=\"13 5 1 2\")\r\n"},
      {"WorkOffset", [](CAcramatic950& c, BSTR* o) { return c.DefaultWorkOffset(o); },
       u"G10=[T1]V[M16]-[M31]\r\nG10=[T2]V[M17]-[M32]\r\nG10=[T3]V[M18]-[M33]\r\n"
       u"(PRT,=\"7 5 ;[T1]:9.4; ;[T2]:9.4; ;[T3]:9.4;\")\r\n"},
      // The record is wrapped without its line end: one message statement.
      {"PromptTraceField", [](CAcramatic950& c, BSTR* o) { return c.PromptTraceField(u"TURN PART", 1, -2, o); },
       u"(MSG,\"(PRT,='20 5 1 -2 TURN PART')\")\r\n"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(CallText([&](BSTR* o) { return c.op(controller, o); }), (TextResult{S_OK, c.expected})) << c.name;
}

TEST_F(Acramatic950Test, ProgramName) {
  struct Case {
    int32_t id, units;
    std::u16string name, expected;
  };
  const Case cases[] = {
      {5, 1, u"AB", u"(PRT,=\"1 5 M 00410042\")\r\n"},
      {5, 0, u"", u"(PRT,=\"1 5 I \")\r\n"},
      // Ten characters: a payload of 46, one statement.
      {5, 1, u"ABCDEFGHIJ", u"(PRT,=\"1 5 M 004100420043004400450046004700480049004a\")\r\n"},
      // Eleven: 48 characters in a 97 piece, the last 2 in a 98 piece.
      {5, 1, u"ABCDEFGHIJK",
       u"(PRT,=\"97 5 1 5 M 004100420043004400450046004700480049004a00\")\r\n(PRT,=\"98 5 4b\")\r\n"},
      // Exactly 48: still one statement.
      {123, 0, u"ABCDEFGHIJ", u"(PRT,=\"1 123 I 004100420043004400450046004700480049004a\")\r\n"},
      // A quote in the name is safe once encoded.
      {5, 1, u"\"", u"(PRT,=\"1 5 M 0022\")\r\n"},
  };
  for (const Case& c : cases) {
    record.MachineID = c.id;
    record.Units = c.units;
    Attach();
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProgramName(c.name, o); }), (TextResult{S_OK, c.expected}));
  }
}

TEST_F(Acramatic950Test, ProbeRadiusID) {
  record.MachineID = 5;
  record.ToolLocation = 3;
  Attach();
  const std::u16string radius = u"G10=[T1]V([CYP,15,V]+[CYP,16,V]+[CYP,17,V]+[CYP,18,V])/4\r\n";
  const std::u16string values = u";[TWR,3,X]:9.4; ;[TWR,3,Y]:9.4; ;[TDA,3,L]:9.4; ;[T1]:9.4;";
  struct Case {
    std::u16string prb, tip, expected;
  };
  const Case cases[] = {
      {u"P", u"T",
       radius + u"(PRT,=\"11 5 0050 0054 ;[T1]:9.4;\")\r\n(PRT,=\"97 5 12 5 0050 00\")\r\n(PRT,=\"98 5 54 " + values +
           u"\")\r\n"},
      {u"PR", u"TI",
       radius + u"(PRT,=\"11 5 00500052 00540049 ;[T1]:9.4;\")\r\n(PRT,=\"97 5 12 5 00500052 005400\")\r\n"
                u"(PRT,=\"98 5 49 " +
           values + u"\")\r\n"},
      // An empty tip name gives empty text in both places.
      {u"P", u"",
       radius + u"(PRT,=\"11 5 0050  ;[T1]:9.4;\")\r\n(PRT,=\"97 5 12 5 0050 \")\r\n(PRT,=\"98 5  " + values +
           u"\")\r\n"},
      {u"", u"",
       radius + u"(PRT,=\"11 5   ;[T1]:9.4;\")\r\n(PRT,=\"97 5 12 5  \")\r\n(PRT,=\"98 5  " + values + u"\")\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProbeRadiusID(c.prb, c.tip, o); }),
              (TextResult{S_OK, c.expected}));
}

TEST_F(Acramatic950Test, OutputStoredPointBC) {
  record.MachineID = 3;
  Attach();
  struct Case {
    int32_t units, table1, table2;
    std::u16string tail;
  };
  const Case cases[] = {
      {0, 0, 0, u" 0.0  0.0\")\r\n"},
      {1, 12, 0, u" ;[M12]:9.4; 0.0\")\r\n"},
      {1, 0, 13, u" 0.0  ;[M13]:9.4;\")\r\n"},
      {0, 12, 13, u" ;[M12]:9.4; ;[M13]:9.4;\")\r\n"},
  };
  for (const Case& c : cases) {
    record.Units = c.units;
    record.TableAddress = c.table1;
    record.Table2Address = c.table2;
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.OutputStoredPointBC(7, 9, 2, o); }),
              (TextResult{S_OK, u"(PRT,=\"10 3 7 9 2 ;[M124]:9.4; ;[M125]:9.4; ;[M126]:9.4;" + c.tail}));
  }
}

// Reporting the point ends an edge measurement, as in the base dialect: the next
// measurement uses the record's template again.
TEST_F(Acramatic950Test, OutputStoredPointBCEndsAnEdgeMeasurement) {
  record.ReqMeasString = u"P X%x";
  Attach();
  ASSERT_EQ(CallText([&](BSTR* o) { return controller.MeasureEdge(1, 2, 3, 0, 0, 1, 10, 1, 1, 0, o); }).hr, S_OK);
  EXPECT_EQ(controller.EdgeMode(), 2);
  ASSERT_EQ(CallText([&](BSTR* o) { return controller.OutputStoredPointBC(1, 2, 3, o); }).hr, S_OK);
  EXPECT_EQ(controller.EdgeMode(), 0);
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.Measure(1, 2, 3, 0, 0, 1, 10, 1, 1, 0, o); }),
            (TextResult{S_OK, u"P X1.000000"}));
}

TEST_F(Acramatic950Test, EndProgramDefinesTheProbingSubroutine) {
  record.MachineID = 5;
  record.Units = 1;
  record.DisableProbeString = u"M5";
  record.ProgramEndString = u"M30";
  Attach();
  const std::u16string subroutine =
      u"(DFS, L222)\r\nG51X[P2]Y[P3]Z[P4]\r\nG11E[M245]=1L6666\r\n(MSG,=\"Probe Point Not Found\")\r\n"
      u"(PRT,=\"15 5\")\r\nQ6666(ENS)\r\n";
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }),
            (TextResult{S_OK, u"Q9999\r\nM5\r\nM30\r\n" + subroutine}));
  record.DisableProbeString = u"";
  record.ProgramEndString = u"";
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }),
            (TextResult{S_OK, u"Q9999\r\n\r\n" + subroutine}));
}

TEST_F(Acramatic950Test, DefaultTexts) {
  Attach();
  const std::u16string probe = u"(CLS,L222 X%x Y%y Z%z)\r\nG11E[M245]=0L9999\r\n";
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultMeasurePointBCTP(o); }), (TextResult{S_OK, probe}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultLoadProbe(12, o); }), (TextResult{S_OK, u"M06T12\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultDisableProbe(o); }),
            (TextResult{S_OK, u"M52\r\nM2\r\n"}));
}

// Unlike the Acramatic 2100, the 950 keeps the base's work-offset variables.
TEST_F(Acramatic950Test, WorkOffsetAddressesAreTheBase) {
  Attach();
  LONG w[6] = {};
  ASSERT_EQ(controller.WorkOffsetAddresses(u"G55", &w[0], &w[1], &w[2], &w[3], &w[4], &w[5]), S_OK);
  EXPECT_EQ(w[0], 5241);
  EXPECT_EQ(w[5], 5246);
}

TEST_F(Acramatic950Test, PromptsThatWouldEndTheRecordAreRefused) {
  record.MachineID = 5;
  Attach();
  const TextCase refused[] = {
      {"prompt with a quote", [](CAcramatic950& c, BSTR* o) { return c.PromptTraceField(u"A\"B", 1, 2, o); }, u""},
      {"prompt with a line break", [](CAcramatic950& c, BSTR* o) { return c.PromptTraceField(u"A\r\n", 1, 2, o); },
       u""},
  };
  for (const TextCase& c : refused) {
    platform::UserMessageCapture messages;
    EXPECT_EQ(CallText([&](BSTR* o) { return c.op(controller, o); }), (TextResult{E_FAIL, u""})) << c.name;
    EXPECT_EQ(messages.messages().size(), 1u) << c.name;  // the user is told which character
  }
}

TEST_F(Acramatic950Test, WithoutRecordOrOutput) {
  const TextCase cases[] = {
      {"ExecuteEnd", [](CAcramatic950& c, BSTR* o) { return c.DefaultExecuteEnd(o); }, u""},
      {"EndProgram", [](CAcramatic950& c, BSTR* o) { return c.DefaultEndProgram(o); }, u""},
      {"WorkOffset", [](CAcramatic950& c, BSTR* o) { return c.DefaultWorkOffset(o); }, u""},
      {"ProgramName", [](CAcramatic950& c, BSTR* o) { return c.ProgramName(u"A", o); }, u""},
      {"ProgramHeader", [](CAcramatic950& c, BSTR* o) { return c.ProgramHeader(u"P", u"", o); }, u""},
      {"Evaluate", [](CAcramatic950& c, BSTR* o) { return c.Evaluate(1, 2, o); }, u""},
      {"ProbeRadiusID", [](CAcramatic950& c, BSTR* o) { return c.ProbeRadiusID(u"P", u"T", o); }, u""},
      {"OutputStoredPointBC", [](CAcramatic950& c, BSTR* o) { return c.OutputStoredPointBC(1, 2, 3, o); }, u""},
      {"PromptTraceField", [](CAcramatic950& c, BSTR* o) { return c.PromptTraceField(u"A", 1, 2, o); }, u""},
  };
  CAcramatic950 detached;
  Attach();
  for (const TextCase& c : cases) {
    EXPECT_EQ(CallText([&](BSTR* o) { return c.op(detached, o); }), (TextResult{E_POINTER, u""})) << c.name;
    EXPECT_EQ(c.op(controller, nullptr), E_POINTER) << c.name;
  }
}

}  // namespace
}  // namespace kolvane::dialects

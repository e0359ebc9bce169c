// CSiemensA2100 and its network variant CSiemensA2100PI: the write statements of
// the result records with their output command, the program frame of each variant,
// the synchronisation of the network variant, their own defaults and the attach
// (what they share with the Acramatic 950 is tested in acramatic_test.cpp).
#include "dialects/acramatic2100.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "dialects/acramatic2100_pi.h"
#include "interactive/interactive_acramatic2100.h"
#include "platform/user_message.h"
#include "tests/generation/controller_fixture.h"

namespace kolvane::dialects {
namespace {

using generation::testing::CallText;
using generation::testing::TextResult;
using Acramatic2100Test = generation::testing::ControllerFixture<CSiemensA2100>;
using Acramatic2100PITest = generation::testing::ControllerFixture<CSiemensA2100PI>;

using TextOp = std::function<HRESULT(CSiemensA2100&, BSTR*)>;
struct TextCase {
  const char* name;
  TextOp op;
  std::u16string expected;
};

TEST_F(Acramatic2100Test, AttachInstallsTheCorrectionProgramChannel) {
  Attach();
  EXPECT_NE(dynamic_cast<interactive::CInteractiveSiemensA2100*>(controller.Channel()), nullptr);
}

TEST_F(Acramatic2100PITest, AttachInstallsTheCorrectionProgramChannel) {
  LONG families = 0;
  ASSERT_EQ(controller.get_MacroTypes(&families), S_OK);
  EXPECT_EQ(families, 1);
  EXPECT_EQ(controller.SetMachineDef(nullptr), E_POINTER);
  Attach();
  EXPECT_NE(dynamic_cast<interactive::CInteractiveSiemensA2100*>(controller.Channel()), nullptr);
  EXPECT_EQ(controller.SynchronisationName(), u"SYNCH");
  EXPECT_EQ(controller.VariablePrefix(), u"#");
  EXPECT_EQ(controller.LabelPrefix(), u"_");
}

// The output command follows the interface; it is there from the attach on, so a
// record written before the first ProgramName is complete.
TEST_F(Acramatic2100Test, OutputCommandByInterface) {
  record.MachineID = 5;
  struct Case {
    int32_t interfaceType;
    std::u16string connection, command;
  };
  const Case cases[] = {
      {1, u"COM2,9600,N,8,1", u"COM,\"COM2:\""},
      {1, u":9600", u"COM,\"COM1:\""},
      {1, u"", u"COM,\"COM1:\""},
      {8, u"COM3:", u"COM,\"COM3:\""},
      {16, u"COM2,9600,N,8,1", u"WTF"},
  };
  for (const Case& c : cases) {
    record.InterfaceType = c.interfaceType;
    record.ConnectionText = c.connection;
    CSiemensA2100 fresh;
    ASSERT_EQ(fresh.SetMachineDef(machines::AddressOf(&record)), S_OK);
    EXPECT_EQ(CallText([&](BSTR* o) { return fresh.Evaluate(1, 2, o); }),
              (TextResult{S_OK, u"(" + c.command + u",\"4 5 1 2\\n\\r\")\r\n"}));
  }
}

TEST_F(Acramatic2100Test, ProgramName) {
  struct Case {
    int32_t interfaceType;
    std::u16string connection, name, expected;
  };
  const Case cases[] = {
      {1, u"COM2,9600,N,8,1", u"AB", u"(COM,\"COM2:\",\"1 5 M AB\\n\\r\")\r\n"},
      {1, u":9600", u"AB", u"(COM,\"COM1:\",\"1 5 M AB\\n\\r\")\r\n"},
      {16, u"COM2,9600,N,8,1", u"AB", u"(FIL,\"DATA.TXT\")\r\n(WTF,\"1 5 M AB\\n\\r\")\r\n"},
      {16, u"", u"C:\\PART\\A1", u"(FIL,\"DATA.TXT\")\r\n(WTF,\"1 5 M C:\\\\PART\\\\A1\\n\\r\")\r\n"},
      // A connection without separator names its device whole, as the serial channel does.
      {1, u"COM2", u"", u"(COM,\"COM2:\",\"1 5 M \\n\\r\")\r\n"},
  };
  for (const Case& c : cases) {
    record.MachineID = 5;
    record.Units = 1;
    record.InterfaceType = c.interfaceType;
    record.ConnectionText = c.connection;
    Attach();
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProgramName(c.name, o); }), (TextResult{S_OK, c.expected}));
  }
}

TEST_F(Acramatic2100Test, RecordsAndStatements) {
  record.MachineID = 5;
  record.InterfaceType = 1;
  record.ConnectionText = u"COM2,9600,N,8,1";
  record.ToolLocation = 3;
  Attach();
  const std::u16string out = u"(COM,\"COM2:\",\"";
  const TextCase cases[] = {
      {"ExecuteEnd", [](CSiemensA2100& c, BSTR* o) { return c.DefaultExecuteEnd(o); },
       out + u"3 5\\n\\r\")\r\n" + out + u"9 5\\n\\r\")\r\n"},
      {"Evaluate", [](CSiemensA2100& c, BSTR* o) { return c.Evaluate(-1, 2147483647, o); },
       out + u"4 5 -1 2147483647\\n\\r\")\r\n"},
      {"AlignmentID", [](CSiemensA2100& c, BSTR* o) { return c.AlignmentID(1, 2, o); },
       out + u"13 5 1 2\\n\\r\")\r\n"},
      {"WorkOffset", [](CSiemensA2100& c, BSTR* o) { return c.DefaultWorkOffset(o); },
       u"[#DX] = ([$CURPOS_MCH(X)] - [$CURPOS_PGM(X)])\r\n[#DY] = ([$CURPOS_MCH(Y)] - [$CURPOS_PGM(Y)])\r\n"
       u"[#DZ] = ([$CURPOS_MCH(Z)] - [$CURPOS_PGM(Z)])\r\n" +
           out + u"7 5 ;[#DX]:9.4; ;[#DY]:9.4; ;[#DZ]:9.4;\\n\\r\")\r\n"},
      {"ProbeRadiusID", [](CSiemensA2100& c, BSTR* o) { return c.ProbeRadiusID(u"PRB\\1", u"TIP", o); },
       u"[#TIPRAD] = ([$CYCLE_PARAMS(2)X_POS_TIP] + [$CYCLE_PARAMS(2)X_NEG_TIP] + [$CYCLE_PARAMS(2)Y_POS_TIP] + "
       u"[$CYCLE_PARAMS(2)Y_NEG_TIP])/4\r\n" +
           out + u"11 5 PRB\\\\1 TIP ;[#TIPRAD]:9.4;\\n\\r\")\r\n" + out +
           u"12 5 PRB\\\\1 TIP ;[$TOOL_DATA(3)X_PRB_OFFSET]:9.4; ;[$TOOL_DATA(3)Y_PRB_OFFSET]:9.4; "
           u";[$TOOL_DATA(3)LENGTH]:9.4; ;[#TIPRAD]:9.4;\\n\\r\")\r\n"},
      // The record is wrapped without its line end: one message statement.
      {"PromptTraceField", [](CSiemensA2100& c, BSTR* o) { return c.PromptTraceField(u"TURN PART", 1, -2, o); },
       u"(MSG,\"(COM,'COM2:',='20 5 1 -2 TURN PART\\n\\r')\")\r\n"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(CallText([&](BSTR* o) { return c.op(controller, o); }), (TextResult{S_OK, c.expected})) << c.name;
}

TEST_F(Acramatic2100Test, OutputStoredPointBC) {
  record.MachineID = 5;
  record.InterfaceType = 16;
  Attach();
  const std::u16string mm = u"(WTF,\"10 5 7 9 2 ;[$PRB_POS_PC(X)]:9.4; ;[$PRB_POS_PC(Y)]:9.4; ;[$PRB_POS_PC(Z)]:9.4;";
  const std::u16string inch =
      u"(WTF,\"10 5 7 9 2 ;[$PRB_POS_PC(X)]:9.5; ;[$PRB_POS_PC(Y)]:9.5; ;[$PRB_POS_PC(Z)]:9.5;";
  struct Case {
    int32_t units, table1, table2;
    std::u16string expected;
  };
  const Case cases[] = {
      {1, 0, 0, mm + u" 0.0 0.0) \\n\\r\")\r\n"},
      {0, 0, 0, inch + u" 0.0 0.0) \\n\\r\")\r\n"},
      {1, 12, 0, mm + u" ;[M12]:9.4; 0.0) \\n\\r\")\r\n"},
      {0, 12, 13, inch + u" ;[M12]:9.5; ;[M13]:9.5;\\n\\r\")\r\n"},
      {1, -1, 13, mm + u" 0.0 ;[M13]:9.4;\\n\\r\")\r\n"},
  };
  for (const Case& c : cases) {
    record.Units = c.units;
    record.TableAddress = c.table1;
    record.Table2Address = c.table2;
    EXPECT_EQ(CallText([&](BSTR* o) { return controller.OutputStoredPointBC(7, 9, 2, o); }),
              (TextResult{S_OK, c.expected}));
  }
}

TEST_F(Acramatic2100Test, EndProgramByInterface) {
  record.MachineID = 5;
  record.Units = 1;
  record.InterfaceType = 1;
  record.ConnectionText = u"COM2,9600,N,8,1";
  record.DisableProbeString = u"M5";
  record.ProgramEndString = u"M30";
  Attach();
  const std::u16string alarm =
      u"(GOTO [_9999])\r\n[_6666]\r\n(ALM,\"Probe Point Not Found\")\r\n";
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }),
            (TextResult{S_OK, alarm + u"(COM,\"COM2:\",\"15 5\\n\\r\")\r\n[_9999]\r\nM5\r\nM30\r\n"}));
  record.InterfaceType = 16;
  record.DisableProbeString = u"";
  Attach();
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }),
            (TextResult{S_OK, alarm + u"(WTF,\"15 5\\n\\r\")\r\n[_9999]\r\n(FIL,F3)\r\n(FIL,\"DONE.TXT\")\r\n"
                                      u"(WTF,\"TATA\")\r\n(FIL,F3)\r\n\r\nM30\r\n"}));
}

TEST_F(Acramatic2100Test, DefaultTexts) {
  Attach();
  const std::u16string probe = u"G51 X%x Y%y Z%z\r\n(IF [$PROBE_HIT] EQ 0 GOTO [_6666])\r\n";
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultMeasurePointBCTP(o); }), (TextResult{S_OK, probe}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultLoadProbe(12, o); }), (TextResult{S_OK, u"M6T12\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultDisableProbe(o); }), (TextResult{S_OK, u""}));
}

TEST_F(Acramatic2100Test, WorkOffsetAddressesByDatumRow) {
  Attach();
  struct Case {
    std::u16string work;
    LONG expected[6];
  };
  const Case cases[] = {
      {u"H3", {3, 4, 5, 6, 7, 8}},   {u" h3 ", {3, 4, 5, 6, 7, 8}}, {u"H1", {1, 2, 3, 4, 5, 6}},
      {u"H16", {16, 17, 18, 19, 20, 21}}, {u"H17", {0, 1, 2, 3, 4, 5}}, {u"D0", {0, 1, 2, 3, 4, 5}},
      {u"H0", {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    LONG w[6] = {-9, -9, -9, -9, -9, -9};
    ASSERT_EQ(controller.WorkOffsetAddresses(c.work, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5]), S_OK);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w[i], c.expected[i]) << i;
  }
  // An axis the machine lacks gives 0.
  record.AxesMapString = u"XYZ";
  Attach();
  LONG w[6] = {};
  ASSERT_EQ(controller.WorkOffsetAddresses(u"H3", &w[0], &w[1], &w[2], &w[3], &w[4], &w[5]), S_OK);
  EXPECT_EQ(w[2], 5);
  EXPECT_EQ(w[3], 0);
  EXPECT_EQ(controller.WorkOffsetAddresses(u"H3", &w[0], &w[1], nullptr, &w[3], &w[4], &w[5]), E_POINTER);
}

TEST_F(Acramatic2100Test, NamesThatWouldEndTheRecordAreRefused) {
  record.MachineID = 5;
  record.InterfaceType = 16;
  Attach();
  const TextCase refused[] = {
      {"program name with a quote", [](CSiemensA2100& c, BSTR* o) { return c.ProgramName(u"A\"B", o); }, u""},
      {"program name with a line break", [](CSiemensA2100& c, BSTR* o) { return c.ProgramName(u"A\r\nM30", o); },
       u""},
      {"probe name with a quote", [](CSiemensA2100& c, BSTR* o) { return c.ProbeRadiusID(u"P\"", u"T", o); }, u""},
      {"tip name with a line break", [](CSiemensA2100& c, BSTR* o) { return c.ProbeRadiusID(u"P", u"T\n", o); },
       u""},
      {"prompt with a quote", [](CSiemensA2100& c, BSTR* o) { return c.PromptTraceField(u"A\"B", 1, 2, o); }, u""},
  };
  for (const TextCase& c : refused) {
    platform::UserMessageCapture messages;
    EXPECT_EQ(CallText([&](BSTR* o) { return c.op(controller, o); }), (TextResult{E_FAIL, u""})) << c.name;
    EXPECT_EQ(messages.messages().size(), 1u) << c.name;  // the user is told which character
  }
}

// ---- Network variant ----

TEST_F(Acramatic2100PITest, RecordsAndSynchronisation) {
  record.MachineID = 5;
  record.Units = 1;
  record.VariablesBase = 100;
  record.ToolLocation = 3;
  record.InterfaceType = 2;
  record.ConnectionText = u"COM2,9600";
  Attach();
  const std::u16string sync = u"(CLS \"SYNCH\")\r\n[#110] = ";
  using PIOp = std::function<HRESULT(CSiemensA2100PI&, BSTR*)>;
  const struct {
    const char* name;
    PIOp op;
    std::u16string expected;
  } cases[] = {
      {"ProgramName", [](CSiemensA2100PI& c, BSTR* o) { return c.ProgramName(u"AB", o); },
       u"(WTF,\"1 5 M 00410042\\n\\r\")\r\n"},
      {"ExecuteEnd", [](CSiemensA2100PI& c, BSTR* o) { return c.DefaultExecuteEnd(o); },
       u"(WTF,\"3 5\\n\\r\")\r\n(WTF,\"9 5\\n\\r\")\r\n"},
      {"Evaluate", [](CSiemensA2100PI& c, BSTR* o) { return c.Evaluate(3, 4, o); },
       u"(WTF,\"4 5 3 4\\n\\r\")\r\n" + sync + u"4 \r\n"},
      // The serial device is never set in this variant: an empty first argument.
      {"AlignmentID", [](CSiemensA2100PI& c, BSTR* o) { return c.AlignmentID(1, 2, o); },
       u"(WTF,\"\",\"13 5 1 2\\n\\r\")\r\n" + sync + u"13 \r\n"},
      {"ProbeRadiusID", [](CSiemensA2100PI& c, BSTR* o) { return c.ProbeRadiusID(u"PRB", u"TIP", o); },
       u"[#TIPRAD] = ([$CYCLE_PARAMS(3)X_POS_TIP] + [$CYCLE_PARAMS(3)X_NEG_TIP] + [$CYCLE_PARAMS(3)Y_POS_TIP] + "
       u"[$CYCLE_PARAMS(3)Y_NEG_TIP])/4\r\n(WTF,\"11 5 PRB TIP ;[#TIPRAD]:9.4;\\n\\r\")\r\n"
       u"(WTF,\"12 5 PRB TIP ;[$TOOL_DATA(3)X_PRB_OFFSET]:9.4; ;[$TOOL_DATA(3)Y_PRB_OFFSET]:9.4; "
       u";[$TOOL_DATA(3)LENGTH]:9.4; ;[#TIPRAD]:9.4;\\n\\r\")\r\n" +
           sync + u"6 \r\n"},
      {"OutputStoredPointBC", [](CSiemensA2100PI& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 2, o); },
       u"(WTF,\"10 5 7 9 2 ;[$PRB_POS_PC(X)]:9.4; ;[$PRB_POS_PC(Y)]:9.4; ;[$PRB_POS_PC(Z)]:9.4; 0.0 0.0) "
       u"\\n\\r\")\r\n"},
      {"ProgramHeader", [](CSiemensA2100PI& c, BSTR* o) { return c.ProgramHeader(u"P1", u"FIRST", o); },
       u"(PGM,\"P1 FIRST\")\r\n:G71G90G40M26\r\n(FIL,=\"C:\\Journal\\Measurement.cnj\" [F0])\r\n"
       u"[#110] = 0.0\r\n[#111] = 0.0\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CallText([&](BSTR* o) { return c.op(controller, o); }), (TextResult{S_OK, c.expected})) << c.name;
  // ProgramName keeps the output command.
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.Evaluate(1, 1, o); }).text.substr(0, 5), u"(WTF,");
}

TEST_F(Acramatic2100PITest, EndProgramWaitsForTheSynchronisation) {
  record.MachineID = 5;
  record.VariablesBase = 500;
  record.DisableProbeString = u"M5";  // not written by this variant
  record.ProgramEndString = u"M30";
  Attach();
  const std::u16string head =
      u"(GOTO [_9999])\r\n[_6666]\r\n(ALM,\"Probe Point Not Found\")\r\n(WTF,\"15 5\\n\\r\")\r\n[_9999]\r\n"
      u"(FIL, [F2])M30\r\n(DFS \"SYNCH\")\r\n";
  const std::u16string tail =
      u"[#512] = [$PRB_POS_PC(X)]\r\n[#513] = [$PRB_POS_PC(Y)]\r\n[#514] = [$PRB_POS_PC(Z)]\r\n(ENS)\r\nM30\r\n";
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }),
            (TextResult{S_OK, head + u"N1\r\nG4P100\r\nIF[#510 GT 0] GOTO 1\r\n" + tail}));
  // The wait loop takes the next label each time.
  record.ProgramEndString = u"";
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }),
            (TextResult{S_OK, head + u"N2\r\nG4P100\r\nIF[#510 GT 0] GOTO 2\r\n" +
                                  tail.substr(0, tail.size() - 5)}));
}

TEST_F(Acramatic2100PITest, OtherPrefixesSpellEveryVariableAndLabel) {
  record.MachineID = 5;
  record.VariablesBase = 100;
  record.ProgramEndString = u"";
  Attach();
  controller.SetVariablePrefix(u"V");
  controller.SetLabelPrefix(u"L");
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.Evaluate(3, 4, o); }),
            (TextResult{S_OK, u"(WTF,\"4 5 3 4\\n\\r\")\r\n(CLS \"SYNCH\")\r\n[V110] = 4 \r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProgramHeader(u"P1", u"", o); }),
            (TextResult{S_OK, u"(PGM,\"P1 \")\r\n:G70G90G40M26\r\n(FIL,=\"C:\\Journal\\Measurement.cnj\" [F0])\r\n"
                              u"[V110] = 0.0\r\n[V111] = 0.0\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }),
            (TextResult{S_OK, u"(GOTO [L9999])\r\n[L6666]\r\n(ALM,\"Probe Point Not Found\")\r\n(WTF,\"15 5\\n\\r\")\r\n"
                              u"[L9999]\r\n(FIL, [F2])M30\r\n(DFS \"SYNCH\")\r\nN1\r\nG4P100\r\nIF[#110 GT 0] GOTO 1\r\n"
                              u"[V112] = [$PRB_POS_PC(X)]\r\n[V113] = [$PRB_POS_PC(Y)]\r\n[V114] = [$PRB_POS_PC(Z)]\r\n"
                              u"(ENS)\r\n"}));
}

TEST_F(Acramatic2100PITest, TheDefaultMeasurementTemplatesFindTheAlarmLabel) {
  Attach();
  const TextResult probe = CallText([&](BSTR* o) { return controller.DefaultMeasurePointBCTP(o); });
  const TextResult end = CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); });
  ASSERT_EQ(probe.hr, S_OK);
  ASSERT_EQ(end.hr, S_OK);
  const std::u16string &probeText = probe.text, &endText = end.text;
  EXPECT_NE(probeText.find(u"GOTO [_6666]"), std::u16string::npos);
  EXPECT_NE(endText.find(u"\r\n[_6666]\r\n"), std::u16string::npos);
}

TEST_F(Acramatic2100PITest, VariableSumsBeyond32BitsAreRefused) {
  record.VariablesBase = INT_MAX - 12;
  Attach();
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{E_FAIL, u""}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProgramHeader(u"P", u"", o); }).hr, S_OK);  // +10, +11 fit
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.Evaluate(1, 2, o); }).hr, S_OK);
  record.VariablesBase = INT_MAX - 9;
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.Evaluate(1, 2, o); }), (TextResult{E_FAIL, u""}));
  EXPECT_EQ(CallText([&](BSTR* o) { return controller.ProgramHeader(u"P", u"", o); }), (TextResult{E_FAIL, u""}));
  // A refused end block takes no label.
  record.VariablesBase = 100;
  const TextResult end = CallText([&](BSTR* o) { return controller.DefaultEndProgram(o); });
  ASSERT_EQ(end.hr, S_OK);
  EXPECT_NE(end.text.find(u"N1\r\n"), std::u16string::npos);
}

}  // namespace
}  // namespace kolvane::dialects

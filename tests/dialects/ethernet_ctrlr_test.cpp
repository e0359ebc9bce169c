// CEthernetCtrlr: the record hand-over texts, the program end with its support
// macros, the attach with its FOCAS channel and ProgID, and the bounds of packed text.
#include "dialects/ethernet_ctrlr.h"

#include <gtest/gtest.h>

#include <string>

#include "focas/focas_classes.h"
#include "interactive/interactive_file.h"
#include "interactive/interactive_focas_enet.h"
#include "machines/machine_codes.h"
#include "platform/bstr.h"
#include "tests/generation/controller_fixture.h"
#include "tests/support/portable.h"

namespace kolvane::dialects {
namespace {

using generation::testing::ControllerFixture;
using generation::testing::TextResult;

// VariablesBase 500 and MacroStart 9000, as a machine on the network link.
template <class Controller>
class EthernetFixture : public ControllerFixture<Controller> {
 protected:
  void SetUp() override {
    this->record.InterfaceType = machines::kInterfaceNetwork;
    this->record.ControllerType = machines::kControllerFanuc16First;
    this->record.VariablesBase = 500;
    this->record.MacroStart = 9000;
    this->record.MachineID = 3;
  }
  interactive::CInteractiveFocasEnet* FocasChannel() {
    return dynamic_cast<interactive::CInteractiveFocasEnet*>(this->controller.Channel());
  }
};
using EthernetTest = EthernetFixture<CEthernetCtrlr>;

TEST_F(EthernetTest, ConstructorValues) {
  LONG families = 0, live = 0;
  EXPECT_EQ(controller.get_MacroTypes(&families), S_OK);
  EXPECT_EQ(controller.get_LiveUpdate(&live), S_OK);
  EXPECT_EQ(families, 94);
  EXPECT_EQ(live, 1);
  EXPECT_EQ(controller.FamilyName(), u"Fanuc");
}

TEST_F(EthernetTest, HandOverRecords) {
  Attach();
  struct Case {
    const char* what;
    TextResult result;
  };
  auto text = [&](auto op) { return Text(op); };
  const Case cases[] = {
      {"Synchronize", {S_OK, u"G65P9000\r\n"}},
      {"ProgramHeader", {S_OK, u"O1000 (TEST)\r\n#510=0\r\n#511=0\r\n"}},
      {"Evaluate(1, 65537)", {S_OK, u"G65P9000\r\n#542=0\r\n#543=1\r\n#544=1\r\n#545=1\r\n#510=4\r\n"}},
      {"Evaluate(-1, 0)", {S_OK, u"G65P9000\r\n#542=65535\r\n#543=65535\r\n#544=0\r\n#545=0\r\n#510=4\r\n"}},
      {"AlignmentID(-2, 131072)",
       {S_OK, u"G65P9000\r\n#542=65535\r\n#543=65534\r\n#544=2\r\n#545=0\r\n#510=13\r\n"}},
      {"ProgramName(AB)", {S_OK, u"G65P9000\r\n#524=2\r\n#525=16961\r\n#510=1\r\nG65P9000\r\n#510=22\r\n"}},
      {"ProgramName()", {S_OK, u"G65P9000\r\n#524=0\r\n#510=1\r\nG65P9000\r\n#510=22\r\n"}},
      {"ProgramName(ABCD)",
       {S_OK, u"G65P9000\r\n#524=4\r\n#525=4407873\r\n#526=68\r\n#510=1\r\nG65P9000\r\n#510=22\r\n"}},
      {"ProbeRadiusID(P1, T1)", {S_OK, u"G65P9000\r\n#542=2\r\n#543=12624\r\n#544=2\r\n#545=12628\r\n#510=11\r\n"}},
      {"ProbeRadiusID(, T)", {S_OK, u"G65P9000\r\n#542=0\r\n#543=1\r\n#544=84\r\n#510=11\r\n"}},
      {"OutputStoredPointBC(7, 9, 2)",
       {S_OK, u"G65P9000\r\n#542=0 (7 9)\r\n#543=7\r\n#544=0\r\n#545=9\r\n#546=2\r\n#510=10\r\n"}},
      {"OutputStoredPointBC(-1, -70000, 0)",
       {S_OK,
        u"G65P9000\r\n#542=65535 (-1 -70000)\r\n#543=65535\r\n#544=65534\r\n#545=61072\r\n#546=0\r\n#510=10\r\n"}},
      {"DefaultExecuteEnd", {S_OK, u"G65P9000\r\n#510=3\r\nG65P9000\r\n#510=9\r\n"}},
  };
  const TextResult got[] = {
      text([&](BSTR* o) { return controller.Synchronize(o); }),
      text([&](BSTR* o) { return controller.ProgramHeader(u"O1000", u"TEST", o); }),
      text([&](BSTR* o) { return controller.Evaluate(1, 65537, o); }),
      text([&](BSTR* o) { return controller.Evaluate(-1, 0, o); }),
      text([&](BSTR* o) { return controller.AlignmentID(-2, 131072, o); }),
      text([&](BSTR* o) { return controller.ProgramName(u"AB", o); }),
      text([&](BSTR* o) { return controller.ProgramName(u"", o); }),
      text([&](BSTR* o) { return controller.ProgramName(u"ABCD", o); }),
      text([&](BSTR* o) { return controller.ProbeRadiusID(u"P1", u"T1", o); }),
      text([&](BSTR* o) { return controller.ProbeRadiusID(u"", u"T", o); }),
      text([&](BSTR* o) { return controller.OutputStoredPointBC(7, 9, 2, o); }),
      text([&](BSTR* o) { return controller.OutputStoredPointBC(-1, -70000, 0, o); }),
      text([&](BSTR* o) { return controller.DefaultExecuteEnd(o); }),
  };
  static_assert(std::size(cases) == std::size(got));
  for (size_t n = 0; n < std::size(cases); ++n) EXPECT_EQ(got[n], cases[n].result) << cases[n].what;
}

// The header's comment goes through the host-text rule of the base; a program
// number with a line break is refused.
TEST_F(EthernetTest, ProgramHeaderKeepsTheHostTextRule) {
  Attach();
  EXPECT_EQ(Text([&](BSTR* o) { return controller.ProgramHeader(u"O1", u"a) G0 Z-5 (", o); }),
            (TextResult{S_OK, u"O1 (a] G0 Z-5 [)\r\n#510=0\r\n#511=0\r\n"}));
  EXPECT_EQ(Text([&](BSTR* o) { return controller.ProgramHeader(u"O1\r\nG0", u"", o); }), (TextResult{E_FAIL, u""}));
}

// The stored point leaves the edge mode as it is (the base resets edge mode 2).
TEST_F(EthernetTest, StoredPointKeepsTheEdgeMode) {
  Attach();
  platform::Bstr out;
  ASSERT_EQ(controller.MeasureEdge(0, 0, 0, 0, 0, 1, 10, 0, 0, 0, out.out()), S_OK);
  ASSERT_EQ(controller.OutputStoredPointBC(1, 2, 3, out.out()), S_OK);
  EXPECT_EQ(controller.EdgeMode(), 2);
}

// The work offset reads its designation from the result parameter, which stays
// the caller's.
TEST_F(EthernetTest, WorkOffsetReadsTheDesignationPassedIn) {
  Attach();
  struct Case {
    const char16_t* designation;  // nullptr: a null BSTR
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"G55", u"G65P9000\r\n#542=#5241\r\n#543=#5242\r\n#544=#5243\r\n#510=7\r\n"},
      {nullptr, u"G65P9000\r\n#542=#5221\r\n#543=#5222\r\n#544=#5223\r\n#510=7\r\n"},
      {u"", u"G65P9000\r\n#542=#5221\r\n#543=#5222\r\n#544=#5223\r\n#510=7\r\n"},
      {u"g54.1 p3", u"G65P9000\r\n#542=#7041\r\n#543=#7042\r\n#544=#7043\r\n#510=7\r\n"},
  };
  for (const Case& c : cases) {
    platform::Bstr passed = c.designation != nullptr ? platform::Bstr(c.designation) : platform::Bstr();
    BSTR io = passed.get();
    ASSERT_EQ(controller.DefaultWorkOffset(&io), S_OK);
    platform::Bstr result = platform::Bstr::Adopt(io);
    EXPECT_NE(result.get(), passed.get());
    EXPECT_EQ(result.str(), c.expected);
    if (c.designation != nullptr) {
      EXPECT_EQ(passed.view(), c.designation);
    }
  }
}

TEST_F(EthernetTest, UnitsTestHandsOverErrorRecordSix) {
  record.Units = 1;
  Attach();
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultInchMMTest(o); }),
            (TextResult{S_OK,
                        u"G65P9724\r\nIF[#129 GE 1.] GOTO 8888\r\nG65P9000\r\n#524=95\r\n#510=6\r\n"
                        u"GOTO 9999 (END PROGRAM, UNITS MISMATCH)\r\nN8888 (REST OF PROGRAM)\r\n"}));
  record.Units = 0;
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultInchMMTest(o); }),
            (TextResult{S_OK,
                        u"G65P9724\r\nIF[#129 LT 1.] GOTO 8888\r\nG65P9000\r\n#524=95\r\n#510=6\r\n"
                        u"GOTO 9999 (END PROGRAM, UNITS MISMATCH)\r\nN8888 (REST OF PROGRAM)\r\n"}));
  record.UnitsMacro = 0;
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultInchMMTest(o); }), (TextResult{E_FAIL, u""}));
  record.UnitsMacro = 9724;
  record.UnitsAddress = 0;
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultInchMMTest(o); }), (TextResult{E_FAIL, u""}));
}

constexpr const char16_t* kEndStart =
    u"G65P9000\r\nN7777\r\nG65P9000\r\nN9999\r\nG65P9833\r\nM30\r\n";

TEST_F(EthernetTest, ProgramEndWithoutSupportMacros) {
  record.DisableProbeString = u"N9999\r\nG65P9833\r\nM30";
  record.MacroType = 2;
  Attach();
  controller.IncludeUtilMacros(0);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{S_OK, kEndStart}));
  record.ProgramEndString = u"%";
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultEndProgram(o); }),
            (TextResult{S_OK, std::u16string(kEndStart) + u"%\r\n"}));
}

// Family 4: the FOCAS support macro alone; a table without an address copies 0.
TEST_F(EthernetTest, ProgramEndWithTheFocasSupportMacro) {
  record.DisableProbeString = u"N9999\r\nG65P9833\r\nM30";
  record.TableAxis = 1;
  record.TableAddress = 0;
  record.Table2Axis = 2;
  record.Table2Address = 5063;
  Attach();
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultEndProgram(o); }),
            (TextResult{S_OK, std::u16string(kEndStart) +
                                  u"O9000 (ORVANT FOCAS SUPPORT)\r\nN1\r\nG4P10\r\nIF[#510NE0]GOTO1\r\n"
                                  u"#512 = #124\r\n#513 = #125\r\n#514 = #126\r\n"
                                  u"#519 = 0\r\n#520 = #5063\r\nM99\r\n"}));
  record.TableAddress = 5061;
  platform::Bstr out;
  ASSERT_EQ(controller.DefaultEndProgram(out.out()), S_OK);
  EXPECT_NE(out.str().find(u"#519 = #5061\r\n#520 = #5063\r\n"), std::u16string::npos);
}

// Family 2: the FOCAS macro, then the Ethernet forms of the 2D and 1D macros; the 1D
// macro differs from the base dialect's in its first line only.
TEST_F(EthernetTest, ProgramEndOfFamilyTwo) {
  record.DisableProbeString = u"N9999\r\nG65P9833\r\nM30";
  record.MacroType = 2;
  Attach();
  generation::CController base;
  ASSERT_EQ(base.SetMachineDef(machines::AddressOf(&record)), S_OK);
  platform::Bstr baseEnd;
  ASSERT_EQ(base.DefaultEndProgram(baseEnd.out()), S_OK);
  const std::u16string baseHeader1D = u"O9001(ORVANT 1D SUPPORT MACRO)\r\n";
  const size_t baseLines1D = baseEnd.str().find(baseHeader1D);
  ASSERT_NE(baseLines1D, std::u16string::npos);

  const std::u16string expected =
      std::u16string(kEndStart) +
      u"O9000 (ORVANT FOCAS SUPPORT)\r\nN1\r\nG4P10\r\nIF[#510NE0]GOTO1\r\n"
      u"#512 = #124\r\n#513 = #125\r\n#514 = #126\r\n#518 = 0\r\n#518 = 0\r\nM99\r\n"
      u"O9002 (ORVANT 2D SUPPORT) \r\n"
      u"#33 = [#501+#502]/2.0\r\n"
      u"#124 = #124 - #33*COS[#1]\r\n"
      u"#125 = #125 - #33*SIN[#1]\r\n"
      u"#126 = #126 - #116 + #33\r\n"
      u"M99\r\n"
      u"O9001(ORVANT 1D SUPPORT)\r\n" +
      baseEnd.str().substr(baseLines1D + baseHeader1D.size());
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{S_OK, expected}));
  EXPECT_NE(expected.find(u"N15 #124=#124+#503+#30-#32\r\n"), std::u16string::npos);
  EXPECT_TRUE(expected.ends_with(u"N90\r\n#126=#126-#116+#33\r\nM99\r\n"));
}

// Every operation that reads the record wants one; a null output is E_POINTER.
TEST_F(EthernetTest, MissingRecordOrOutput) {
  auto noText = TextResult{E_POINTER, u""};
  EXPECT_EQ(Text([&](BSTR* o) { return controller.Synchronize(o); }), noText);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.ProgramHeader(u"O1", u"", o); }), noText);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.ProgramName(u"A", o); }), noText);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.Evaluate(1, 2, o); }), noText);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.AlignmentID(1, 2, o); }), noText);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.ProbeRadiusID(u"P", u"T", o); }), noText);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.OutputStoredPointBC(1, 2, 3, o); }), noText);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultWorkOffset(o); }), noText);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultExecuteEnd(o); }), noText);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultEndProgram(o); }), noText);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultInchMMTest(o); }), noText);
  Attach();
  EXPECT_EQ(controller.Synchronize(nullptr), E_POINTER);
  EXPECT_EQ(controller.ProgramName(u"A", nullptr), E_POINTER);
  EXPECT_EQ(controller.DefaultWorkOffset(nullptr), E_POINTER);
  EXPECT_EQ(controller.DefaultEndProgram(nullptr), E_POINTER);
}

// A packed text stays inside the block (its last variable is VB + 99): a text that
// would pass it fails with no text, so that it never overwrites what follows.
TEST_F(EthernetTest, PackedTextThatPassesTheBlockEndFails) {
  Attach();
  // The name from #524: 76 variables up to #599 hold 75 chunks, 225 characters.
  const std::u16string fits(225, u'N'), passes(226, u'N');
  platform::Bstr out;
  ASSERT_EQ(controller.ProgramName(fits, out.out()), S_OK);
  EXPECT_NE(out.str().find(u"\r\n#599=5131854\r\n#510=1\r\n"), std::u16string::npos);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.ProgramName(passes, o); }), (TextResult{E_FAIL, u""}));

  // Two probe paths of 100 characters (35 variables each from #542) would reach #611.
  const std::u16string path(100, u'p');
  EXPECT_EQ(Text([&](BSTR* o) { return controller.ProbeRadiusID(path, path, o); }), (TextResult{E_FAIL, u""}));
  EXPECT_EQ(controller.ProbeRadiusID(u"", path, out.out()), S_OK);
  // The two names fill the block exactly: 1 + 34 and 1 + 22 variables, #542 to #599.
  const std::u16string tip(66, u't');
  ASSERT_EQ(controller.ProbeRadiusID(path, tip, out.out()), S_OK);
  EXPECT_NE(out.str().find(u"#599=7631988\r\n#510=11\r\n"), std::u16string::npos);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.ProbeRadiusID(path, tip + u"t", o); }), (TextResult{E_FAIL, u""}));
}

// The attach: E_POINTER for a null record, with nothing created; the FOCAS channel
// with the ProgID of the series; a file exchange keeps the file channel.
TEST_F(EthernetTest, AttachInstallsTheFocasChannel) {
  EXPECT_EQ(controller.SetMachineDef(nullptr), E_POINTER);
  EXPECT_EQ(controller.Channel(), nullptr);
  EXPECT_EQ(controller.Record(), nullptr);

  record.ConnectionText = u"10.0.0.5 8193";
  Attach();
  ASSERT_NE(FocasChannel(), nullptr);
  EXPECT_EQ(FocasChannel()->ProgId(), focas::kProgIdFocas);
  EXPECT_EQ(FocasChannel()->record(), &record);

  record.ConnectionText = u"#f:C:\\X";
  Attach();
  EXPECT_NE(dynamic_cast<interactive::CInteractiveFile*>(controller.Channel()), nullptr);
}

// A later attach keeps the channel and points it at the new record's series.
TEST_F(EthernetTest, ReattachFollowsTheSeriesOfTheNewRecord) {
  Attach();
  interactive::CInteractiveFocasEnet* channel = FocasChannel();
  ASSERT_NE(channel, nullptr);
  machines::MachineDefinition other = record;
  other.InterfaceType = machines::kInterfaceModelLink;
  other.ControllerType = machines::kControllerFanuc30i;
  ASSERT_EQ(controller.SetMachineDef(machines::AddressOf(&other)), S_OK);
  EXPECT_EQ(FocasChannel(), channel);
  EXPECT_EQ(channel->ProgId(), focas::kProgIdFocas30i);
  EXPECT_EQ(channel->record(), &other);
}

TEST(EthernetProgIds, BySeriesAndLink) {
  using namespace machines;
  struct Case {
    int32_t interfaceType, controllerType;
    std::u16string_view progId;
  };
  const Case cases[] = {
      {kInterfaceModelLink, 1, u"Kolvane.Focas15"},  {kInterfaceModelLink, 2, u"Kolvane.Focas15i"},
      {kInterfaceModelLink, 3, u"Kolvane.Focas16"},  {kInterfaceModelLink, 4, u"Kolvane.Focas16"},
      {kInterfaceModelLink, 5, u"Kolvane.Focas16"},  {kInterfaceModelLink, 6, u"Kolvane.Focas30i"},
      {kInterfaceModelLink, 7, u""},                 {kInterfaceModelLink, -1, u""},
      {kInterfaceNetwork, 1, u"Kolvane.Focas"},      {kInterfaceNetwork, 2, u"Kolvane.Focas15ie"},
      {kInterfaceNetwork, 3, u"Kolvane.Focas"},      {kInterfaceNetwork, 6, u"Kolvane.Focas30ie"},
      {kInterfaceNetwork, 25, u"Kolvane.Focas"},     {kInterfaceSerial, 3, u""},
      {kInterfaceTest, 6, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FocasProgIdFor(c.interfaceType, c.controllerType), c.progId)
        << c.interfaceType << " " << c.controllerType;
  }
}

}  // namespace
}  // namespace kolvane::dialects

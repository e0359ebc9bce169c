// The record hand-over end to end: a program that CEthernetCtrlr generates runs on
// the simulated controller (its program player), and a host-side reader takes the
// records out of the macro variables over FOCAS (a Focas object on the run-time
// loading path), as the host does: it polls MV_READWRITE, reads the record's values
// and writes 0 back. The live-update channel of the same controller then writes into
// the same controller.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialects/ethernet_ctrlr.h"
#include "focas/macro_block.h"
#include "focas/program_player.h"
#include "generation/result_records.h"
#include "machines/machine_codes.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "tests/focas/focas_fixture.h"
#include "tests/support/portable.h"

namespace kolvane::dialects {
namespace {

using focas::ProgramPlayer;
using platform::Bstr;

constexpr int kBase = 500;
constexpr int kSupportMacro = 9000;

// The host's side: takes the waiting record, if there is one, and keeps it as text.
class HandOverHost {
 public:
  explicit HandOverHost(IFocas* focas) : focas_(focas) {}

  void Poll() {
    const int code = Int(focas::kMvReadWrite);
    if (code == 0) return;
    std::string record = std::to_string(code);
    switch (code) {
      case generation::kRecordProgramName: record += " name=" + Text(focas::kMvOpcodei); break;
      case generation::kRecordError: record += " error=" + std::to_string(Int(focas::kMvOpcodei)); break;
      case generation::kRecordEvaluate:
      case generation::kRecordAlignment: record += Identifiers(); break;
      case generation::kRecordStoredPoint:
        record += Identifiers() + " index=" + std::to_string(Int(focas::kMvVariablesI + 4)) + " point=" +
                  Numbers(focas::kMvAxisTemp, 3) + " tables=" + Numbers(focas::kMvAxisTemp + focas::kAxisA, 3);
        break;
      case generation::kRecordWorkOffset: record += " offset=" + Numbers(focas::kMvVariablesI, 3); break;
      case generation::kRecordProbeRadius: {
        SHORT at = kBase + focas::kMvVariablesI;
        record += " probe=" + Text(&at);
        record += " tip=" + Text(&at);
        break;
      }
      default: break;
    }
    records.push_back(record);
    EXPECT_EQ(focas_->WriteMacroVariable(kBase + focas::kMvReadWrite, 0), S_OK);
  }

  std::vector<std::string> records;

 private:
  int Int(int offset) {
    INT value = -1;
    EXPECT_EQ(focas_->ReadMacroVariable(kBase + offset, &value), S_OK);
    return value;
  }
  std::string Numbers(int offset, int count) {
    std::string text;
    for (int n = 0; n < count; ++n) {
      double value = -1;
      EXPECT_EQ(focas_->ReadMacroVariableDbl(static_cast<SHORT>(kBase + offset + n), &value), S_OK);
      char number[32];
      std::snprintf(number, sizeof number, "%s%g", n > 0 ? " " : "", value);
      text += number;
    }
    return text;
  }
  std::string Identifiers() {
    auto identifier = [&](int offset) {
      const uint32_t upper = static_cast<uint32_t>(Int(offset)), lower = static_cast<uint32_t>(Int(offset + 1));
      return std::to_string(static_cast<int32_t>(upper << 16 | lower));
    };
    return " high=" + identifier(focas::kMvVariablesI) + " low=" + identifier(focas::kMvVariablesI + 2);
  }
  std::string Text(SHORT* at) {
    Bstr text;
    EXPECT_EQ(focas_->ReadMacroString(at, text.out()), S_OK);
    return platform::ToUtf8(text.view());
  }
  std::string Text(int offset) {
    SHORT at = static_cast<SHORT>(kBase + offset);
    return Text(&at);
  }

  IFocas* focas_;
};

class HandOver : public focas::testing::FocasFixture {
 protected:
  void SetUp() override {
    FocasFixture::SetUp();
    record.InterfaceType = machines::kInterfaceNetwork;
    record.ControllerType = machines::kControllerFanuc16First;
    record.ConnectionText = u"10.0.0.5 8193";
    record.VariablesBase = kBase;
    record.MacroStart = kSupportMacro;
    record.MachineID = 3;
    record.Units = 1;
    record.TableAxis = 1;
    record.TableAddress = 5061;
    record.DisableProbeString = u"N9999\r\nG65P9833\r\nM30";
    ASSERT_EQ(controller.SetMachineDef(machines::AddressOf(&record)), S_OK);
  }

  // Appends the text of one operation, which must succeed.
  template <class Op>
  void Add(Op op) {
    Bstr out;
    ASSERT_EQ(op(out.out()), S_OK);
    program += out.str();
  }

  // Plays the program to its end, the host polling at every stop; returns the
  // records the host took.
  std::vector<std::string> Play() {
    ProgramPlayer player(sim());
    EXPECT_TRUE(player.Load(platform::ToNarrow(program))) << player.Error();
    auto host = Create();
    Bstr address(record.ConnectionText);
    EXPECT_EQ(host->Connect(address.get()), S_OK);
    HandOverHost reader(host.get());
    for (int turn = 0; turn < 1000; ++turn) {
      const ProgramPlayer::State state = player.Run();
      EXPECT_NE(state, ProgramPlayer::State::kFailed) << player.Error();
      reader.Poll();
      if (state == ProgramPlayer::State::kEnded || state == ProgramPlayer::State::kFailed) break;
    }
    EXPECT_EQ(player.state(), ProgramPlayer::State::kEnded);
    return reader.records;
  }

  machines::MachineDefinition record;
  CEthernetCtrlr controller;
  std::u16string program;
};

TEST_F(HandOver, EveryRecordReachesTheHost) {
  test_support::ScopedUtf8Narrow utf8;  // a name with a byte above 127 (two on POSIX)
  sim().SetVariable(129, 1.0);          // the units macro finds millimetres
  sim().SetVariable(5061, 90.0);        // the table's angle
  sim().SetVariable(5241, 10.0);        // G55
  sim().SetVariable(5242, 20.0);
  sim().SetVariable(5243, -5.5);
  Add([&](BSTR* o) { return controller.ProgramHeader(u"O1000", u"PART 7", o); });
  Add([&](BSTR* o) { return controller.ProgramName(u"Pi\u00e8ce-7", o); });
  Add([&](BSTR* o) { return controller.DefaultInchMMTest(o); });
  Add([&](BSTR* o) { return controller.SetLocalVariable(124, 1.5, o); });  // the measured point
  Add([&](BSTR* o) { return controller.SetLocalVariable(125, -2.25, o); });
  Add([&](BSTR* o) { return controller.SetLocalVariable(126, 30, o); });
  Add([&](BSTR* o) { return controller.OutputStoredPointBC(7, -9, 2, o); });
  Add([&](BSTR* o) { return controller.Evaluate(70000, -1, o); });
  Add([&](BSTR* o) { return controller.ProbeRadiusID(u"C:\\PROBES\\P1.PRB", u"TIP 2", o); });
  Bstr designation(u"G55");
  BSTR io = designation.get();
  ASSERT_EQ(controller.DefaultWorkOffset(&io), S_OK);
  program += Bstr::Adopt(io).str();
  Add([&](BSTR* o) { return controller.AlignmentID(1, 2, o); });
  Add([&](BSTR* o) { return controller.DefaultExecuteEnd(o); });
  Add([&](BSTR* o) { return controller.DefaultEndProgram(o); });

  EXPECT_EQ(Play(), (std::vector<std::string>{
                        "1 name=Pi\xC3\xA8" "ce-7",
                        "22",
                        "10 high=7 low=-9 index=2 point=1.5 -2.25 30 tables=0 90 0",
                        "4 high=70000 low=-1",
                        "11 probe=C:\\PROBES\\P1.PRB tip=TIP 2",
                        "7 offset=10 20 -5.5",
                        "13 high=1 low=2",
                        "3",
                        "9",
                    }));
  EXPECT_EQ(sim().Variable(kBase + focas::kMvReadWrite), 0.0);
}

// A units mismatch hands over record 6 and ends the program at N9999.
TEST_F(HandOver, UnitsMismatchEndsTheProgram) {
  sim().SetVariable(129, 0.0);  // the units macro finds inches
  Add([&](BSTR* o) { return controller.ProgramHeader(u"O1000", u"", o); });
  Add([&](BSTR* o) { return controller.ProgramName(u"P", o); });
  Add([&](BSTR* o) { return controller.DefaultInchMMTest(o); });
  Add([&](BSTR* o) { return controller.Evaluate(1, 1, o); });
  Add([&](BSTR* o) { return controller.DefaultExecuteEnd(o); });
  Add([&](BSTR* o) { return controller.DefaultEndProgram(o); });
  EXPECT_EQ(Play(), (std::vector<std::string>{"1 name=P", "22", "6 error=95"}));
}

// The controller's channel writes into the same controller through the series class
// of the record; a failure leaves the interactive update status at -63.
TEST_F(HandOver, TheChannelReachesTheSameController) {
  sim().SetVariable(kBase + focas::kMvSynch, 1);
  EXPECT_EQ(controller.WriteCncVar(60, 2.5), S_OK);
  EXPECT_EQ(sim().Variable(kBase + 60), 2.5);
  EXPECT_EQ(sim().Variable(kBase + focas::kMvSynch), 0.0);
  double value = 0;
  EXPECT_EQ(controller.ReadCncVar(60, &value), S_OK);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(controller.InteractiveUpdateStatus(), 0);

  sim().Inject("cnc_allclibhndl3", focas::kFocasSocketError, 3);
  EXPECT_EQ(controller.WriteCncVar(60, 1.0), E_FAIL);
  EXPECT_EQ(controller.InteractiveUpdateStatus(), generation::kChannelFailureStatus);
  EXPECT_EQ(controller.UpdateToolOffset(u"3", u"O1", u"T.NC", 0, 0), E_FAIL);
  EXPECT_TRUE(sim().OpenHandles().empty());
}

}  // namespace
}  // namespace kolvane::dialects

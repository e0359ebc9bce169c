// CInteractiveFocasEnet against the simulated controller, reached through the real
// loading path (KOLVANE_FOCAS_LIBRARY names the simulator's shared library): exact
// call traces with the test clock's pauses, the synchronisation step, every failure
// path, and the open handles after each operation (the FOCAS object is always
// released).
#include "interactive/interactive_focas_enet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "focas/focas_classes.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "tests/focas/focas_fixture.h"
#include "tests/interactive/channel_fixture.h"

namespace kolvane::interactive {
namespace {

using focas::kFocasSocketError;
using focas::testing::FocasFixture;
using focas::testing::Trace;
using testing::OffsetTableOwner;

// The traces of the connection and of one variable access by a network class.
const std::string kConnect = "cnc_allclibhndl3(\"10.0.0.5\", 8193, 3) = 0";
const Trace kConnected = {kConnect, "cnc_sysinfo(1) = 0", "cnc_getfigure(1, 0) = 0"};
Trace Read(int variable) {
  return {"cnc_getmactype(1) = 0", "cnc_rdmacro(1, " + std::to_string(variable) + ", 12) = 0",
          "cnc_getmactype(1) = 0"};
}
Trace Write(int variable, long mcr, int dec) {
  return {"cnc_getmactype(1) = 0",
          "cnc_wrmacro(1, " + std::to_string(variable) + ", 12, " + std::to_string(mcr) + ", " +
              std::to_string(dec) + ") = 0"};
}
Trace Join(std::initializer_list<Trace> parts) {
  Trace all;
  for (const Trace& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
const Trace kReleased = {"cnc_freelibhndl(1) = 0"};

class FocasChannel : public FocasFixture {
 protected:
  // Every variable the simulated control holds, by its value (a value written over
  // FOCAS may be stored as another pair of the same number).
  static std::map<int16_t, double> Values() {
    std::map<int16_t, double> values;
    for (const auto& [number, pair] : sim().Variables()) values[number] = *sim().Variable(number);
    return values;
  }
  void SetUp() override {
    FocasFixture::SetUp();
    record.ConnectionText = u"10.0.0.5 8193";
    record.VariablesBase = 100;
    owner.Attach(record);
    channel.SetProgId(std::u16string(focas::kProgIdFocas));
  }
  // Nothing left open, whatever the operation did.
  void TearDown() override {
    EXPECT_TRUE(sim().OpenHandles().empty());
    FocasFixture::TearDown();
  }
  HRESULT WorkOffset(std::u16string_view gcode, double rz, double ry, double rx, double dz, double dy, double dx) {
    return channel.UpdateWorkOffset(gcode, u"O1", u"WO.NC", rz, ry, rx, dz, dy, dx);
  }

  machines::MachineDefinition record;
  OffsetTableOwner owner;
  CInteractiveFocasEnet channel{&record, &owner};
};

TEST_F(FocasChannel, ReadCncVarReadsBasePlusIndexAndLowersTheCounter) {
  sim().SetVariable(105, 2.5);
  sim().SetVariable(111, 2);
  double value = 0;
  EXPECT_EQ(channel.ReadCncVar(5, &value), S_OK);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(sim().Variable(111), 1.0);
  EXPECT_EQ(TakeTrace(), Join({kConnected, Read(105), Read(111), Write(111, 10000000, 7), kReleased}));
}

TEST_F(FocasChannel, WriteCncVarWritesAndACounterAtZeroStays) {
  sim().SetVariable(111, 0);
  EXPECT_EQ(channel.WriteCncVar(7, 12.5), S_OK);
  EXPECT_EQ(sim().Variable(107), 12.5);
  EXPECT_EQ(sim().Variable(111), 0.0);
  EXPECT_EQ(TakeTrace(), Join({kConnected, Write(107, 12500000, 6), Read(111), Write(111, 0, 7), kReleased}));
}

// A counter that cannot be read is left alone and does not fail the operation.
TEST_F(FocasChannel, UnreadableCounterIsSkipped) {
  sim().SetVariableError(111, focas::kFocasNumberError);
  EXPECT_EQ(channel.WriteCncVar(7, 1.0), S_OK);
  EXPECT_EQ(TakeTrace(), Join({kConnected, Write(107, 10000000, 7),
                               {"cnc_getmactype(1) = 0", "cnc_rdmacro(1, 111, 12) = 3"}, kReleased}));
}

// A failed access fails the operation, leaves the value, and still lowers the counter.
TEST_F(FocasChannel, FailedAccessFails) {
  sim().SetVariable(111, 3);
  sim().SetVariableError(105, focas::kFocasNumberError);
  double value = 4.0;
  EXPECT_EQ(channel.ReadCncVar(5, &value), E_FAIL);
  EXPECT_EQ(value, 4.0);
  EXPECT_EQ(sim().Variable(111), 2.0);
  EXPECT_EQ(channel.WriteCncVar(5, 1.0), E_FAIL);
  EXPECT_EQ(sim().Variable(111), 1.0);
  const Trace trace = TakeTrace();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "sleep 100"), trace.end());  // the failed write's pause
}

// Everything that can be checked before connecting is: no library call at all.
TEST_F(FocasChannel, RefusedBeforeConnecting) {
  double value = 0;
  EXPECT_EQ(channel.ReadCncVar(5, nullptr), E_POINTER);
  record.VariablesBase = 32760;  // #32767 is the last variable the link carries
  EXPECT_EQ(channel.ReadCncVar(8, &value), E_FAIL);
  EXPECT_EQ(channel.WriteCncVar(8, 1.0), E_FAIL);
  record.VariablesBase = 32757;  // MV_SYNCH would be #32768
  EXPECT_EQ(channel.ReadCncVar(0, &value), E_FAIL);
  record.VariablesBase = 100;
  EXPECT_EQ(channel.ReadCncVar(-100, &value), E_FAIL);  // #0
  EXPECT_EQ(channel.WriteCncVar(INT32_MIN, 1.0), E_FAIL);
  for (const char16_t* progId : {u"", u"Kolvane.FocasTest", u"Kolvane.Generic", u"Kolvane.Focas16.1", u"focas"}) {
    channel.SetProgId(progId);
    EXPECT_EQ(channel.ReadCncVar(5, &value), E_FAIL);
    EXPECT_EQ(channel.WriteCncVar(5, 1.0), E_FAIL);
    EXPECT_EQ(channel.UpdateToolOffset(u"3", u"", u"", 0.02, 0), E_FAIL);
    EXPECT_EQ(WorkOffset(u"G54", 0, 0, 0, 0, 0, 1), E_FAIL);
  }
  CInteractiveFocasEnet withoutRecord(nullptr, &owner);
  withoutRecord.SetProgId(std::u16string(focas::kProgIdFocas));
  EXPECT_EQ(withoutRecord.ReadCncVar(5, &value), E_FAIL);
  EXPECT_EQ(withoutRecord.WriteCncVar(5, 1), E_FAIL);
  EXPECT_EQ(withoutRecord.UpdateToolOffset(u"3", u"", u"", 0.02, 0), E_FAIL);
  EXPECT_EQ(withoutRecord.UpdateWorkOffset(u"G54", u"", u"", 0, 0, 0, 0, 0, 1), E_FAIL);
  CInteractiveFocasEnet withoutOwner(&record, nullptr);
  withoutOwner.SetProgId(std::u16string(focas::kProgIdFocas));
  EXPECT_EQ(withoutOwner.UpdateWorkOffset(u"G54", u"", u"", 0, 0, 0, 0, 0, 1), E_FAIL);
  EXPECT_EQ(TakeTrace(), Trace{});
}

// A refused connection ends the operation at once: no variable is touched after
// the connection's three attempts.
TEST_F(FocasChannel, RefusedConnectionEndsTheOperation) {
  const std::string refused = "cnc_allclibhndl3(\"10.0.0.5\", 8193, 3) = -16";
  const Trace attempts = {refused, "sleep 500", refused, "sleep 500", refused};
  record.WearDiameter = 2600;
  double value = 3.0;
  sim().Inject("cnc_allclibhndl3", kFocasSocketError, 3);
  EXPECT_EQ(channel.ReadCncVar(5, &value), E_FAIL);
  EXPECT_EQ(value, 3.0);
  EXPECT_EQ(TakeTrace(), attempts);
  sim().Inject("cnc_allclibhndl3", kFocasSocketError, 3);
  EXPECT_EQ(channel.WriteCncVar(5, 1.0), E_FAIL);
  EXPECT_EQ(TakeTrace(), attempts);
  sim().Inject("cnc_allclibhndl3", kFocasSocketError, 3);
  EXPECT_EQ(channel.UpdateToolOffset(u"3", u"", u"", 0.02, 0), E_FAIL);
  EXPECT_EQ(TakeTrace(), attempts);
  sim().Inject("cnc_allclibhndl3", kFocasSocketError, 3);
  EXPECT_EQ(WorkOffset(u"G54", 0, 0, 0, 0, 0, 1), E_FAIL);
  EXPECT_EQ(TakeTrace(), attempts);
}

// Each series class connects its own way: the network classes with the address and
// port, the direct ones without.
TEST_F(FocasChannel, EverySeriesClassConnects) {
  struct Case {
    std::u16string_view progId;
    const char* connect;
  };
  const Case cases[] = {
      {focas::kProgIdFocas, "cnc_allclibhndl3(\"10.0.0.5\", 8193, 3) = 0"},
      {focas::kProgIdFocas15, "cnc_allclibhndl() = 0"},
      {focas::kProgIdFocas16, "cnc_allclibhndl() = 0"},
      {focas::kProgIdFocas15i, "cnc_allclibhndl() = 0"},
      {focas::kProgIdFocas15ie, "cnc_allclibhndl3(\"10.0.0.5\", 8193, 3) = 0"},
      {focas::kProgIdFocas30i, "cnc_allclibhndl() = 0"},
      {focas::kProgIdFocas30ie, "cnc_allclibhndl3(\"10.0.0.5\", 8193, 3) = 0"},
  };
  for (const Case& c : cases) {
    sim().Reset();
    channel.SetProgId(std::u16string(c.progId));
    double value = 0;
    EXPECT_EQ(channel.ReadCncVar(5, &value), S_OK);
    const Trace trace = TakeTrace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), c.connect);
    EXPECT_EQ(trace.back(), "cnc_freelibhndl(1) = 0");
  }
}

// ---- Work offsets ----

// Without the marker the corrections go to WorkOffsetVariable(gcode) - 1 + each
// axis's position: the current values read first, then written back corrected.
TEST_F(FocasChannel, WorkOffsetAddsTheCorrections) {
  record.WorkOffsetA = 0;
  record.WorkOffsetB = 0;
  record.WorkOffsetC = 0;
  sim().SetVariable(5241, 10.0);
  sim().SetVariable(5243, -2.0);
  sim().SetVariable(111, 1);
  EXPECT_EQ(WorkOffset(u"G55", 0, 0, 0, -0.5, 0, 1.5), S_OK);
  EXPECT_EQ(owner.lastOffset, u"G55");
  EXPECT_EQ(sim().Variable(5241), 11.5);
  EXPECT_EQ(sim().Variable(5242), 0.0);
  EXPECT_EQ(sim().Variable(5243), -2.5);
  EXPECT_EQ(sim().Variable(111), 0.0);
  EXPECT_EQ(TakeTrace(), Join({kConnected, Read(5241), Read(5242), Read(5243), Write(5241, 11500000, 6),
                               Write(5242, 0, 7), Write(5243, -25000000, 7), Read(111), Write(111, 0, 7),
                               kReleased}));
}

// A marked rotation (10000 added) goes to the rotation variables of G54 to G59; A is
// added to only where WorkOffsetA is set, and written either way (read first
// always, so that a failure can put it back).
TEST_F(FocasChannel, MarkedRotationGoesToTheRotationVariables) {
  sim().SetVariable(26023, 5.0);
  EXPECT_EQ(WorkOffset(u"G55", 0, 0, 10030, 0, 0, 0), S_OK);
  EXPECT_EQ(sim().Variable(26023), 35.0);
  record.WorkOffsetA = 0;
  EXPECT_EQ(WorkOffset(u"g55", 0, 0, 10030, 0, 0, 0), S_OK);
  EXPECT_EQ(sim().Variable(26023), 30.0);
  const Trace trace = TakeTrace();  // the second operation on handle 2
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "cnc_rdmacro(1, 26023, 12) = 0"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "cnc_wrmacro(1, 26023, 12, 35000000, 6) = 0"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "cnc_rdmacro(2, 26023, 12) = 0"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "cnc_wrmacro(2, 26023, 12, 30000000, 6) = 0"), 1);

  // An empty designation is G54: 26010 to 26015.
  sim().ClearTrace();
  EXPECT_EQ(WorkOffset(u"", 10001, 0, 0, 0, 0, 0), S_OK);
  EXPECT_EQ(sim().Variable(26015), 1.0);
}

// A marked rotation for anything but exactly G54 to G59 is refused before
// connecting: it would otherwise land on G54.
TEST_F(FocasChannel, MarkedRotationForAnotherOffsetIsRefused) {
  for (const char16_t* gcode : {u"G54.1 P3", u"G53", u"G60", u"G055", u"G5", u"H1", u"G54 X"}) {
    EXPECT_EQ(WorkOffset(gcode, 0, 0, 10030, 0, 0, 0), E_FAIL) << std::string(gcode, gcode + 2);
    EXPECT_EQ(TakeTrace(), Trace{});
  }
  EXPECT_EQ(WorkOffset(u" G59 ", 0, 0, 10030, 0, 0, 0), S_OK);
  EXPECT_EQ(sim().Variable(26063), 30.0);
}

// With RunningInterfac set the corrections are the new values (the old ones are
// read only to put them back after a failure).
TEST_F(FocasChannel, RunningInterfaceWritesTheCorrectionsAsValues) {
  owner.runningInterface = 1;
  sim().SetVariable(5221, 40.0);
  EXPECT_EQ(WorkOffset(u"G54", 0, 0, 0, 0, 0, 1.5), S_OK);
  EXPECT_EQ(sim().Variable(5221), 1.5);
  sim().Inject("cnc_wrmacro", focas::kFocasNumberError, 1, 1);  // Y fails: X goes back
  EXPECT_EQ(WorkOffset(u"G54", 0, 0, 0, 0, 0, 7.0), E_FAIL);
  EXPECT_EQ(sim().Variable(5221), 1.5);
}

// An axis the machine lacks is neither read nor written (its position 0 would name
// the variable before the offset's first); rotations only for the axes it has.
TEST_F(FocasChannel, AbsentAxesAreLeftAlone) {
  record.AxesMapString = u"XZA";
  owner.Attach(record);
  EXPECT_EQ(WorkOffset(u"G55", 0.3, 0.2, 0.1, 3.0, 2.0, 1.0), S_OK);
  EXPECT_EQ(sim().Variable(5240), std::nullopt);
  EXPECT_EQ(sim().Variable(5241), 1.0);  // X at position 1
  EXPECT_EQ(sim().Variable(5242), 3.0);  // Z at position 2
  EXPECT_EQ(sim().Variable(5243), 0.1);  // A at position 3
  EXPECT_EQ(sim().Variable(5244), std::nullopt);
  // Marked: the rotation variables hold all six axes, whatever the axes map, so B
  // and C are written although the machine has neither.
  EXPECT_EQ(WorkOffset(u"G54", 0, 10002, 0, 0, 0, 0), S_OK);
  EXPECT_EQ(sim().Variable(26011), 0.0);
  EXPECT_EQ(sim().Variable(26013), 0.0);
  EXPECT_EQ(sim().Variable(26014), 2.0);
  EXPECT_EQ(sim().Variable(26015), 0.0);
}

TEST_F(FocasChannel, WorkOffsetFailures) {
  // A failed read writes nothing and skips the counter.
  sim().SetVariable(111, 2);
  sim().SetVariableError(5222, focas::kFocasNumberError);
  EXPECT_EQ(WorkOffset(u"G54", 0, 0, 0, 0, 0, 1), E_FAIL);
  EXPECT_EQ(sim().Variable(5221), std::nullopt);
  EXPECT_EQ(sim().Variable(111), 2.0);
  sim().SetVariableError(5222, focas::kFocasOk);

  // A failed write (of Y, then of the rotation B) puts back what was written and
  // leaves the counter: the control holds what it held.
  for (int16_t v = 5221; v <= 5226; ++v) sim().SetVariable(v, v - 5220);
  const auto before = Values();
  sim().Inject("cnc_wrmacro", focas::kFocasNumberError, 1, 1);
  EXPECT_EQ(WorkOffset(u"G54", 0, 0, 0, 1, 1, 1), E_FAIL);
  EXPECT_EQ(Values(), before);
  sim().Inject("cnc_wrmacro", focas::kFocasNumberError, 1, 4);
  EXPECT_EQ(WorkOffset(u"G54", 3, 2, 1, 1, 1, 1), E_FAIL);
  EXPECT_EQ(Values(), before);
  // So does a counter that cannot be written.
  sim().SetVariableError(111, focas::kFocasNumberError);
  sim().SetVariable(111, 2);
  EXPECT_EQ(WorkOffset(u"G54", 3, 2, 1, 1, 1, 1), S_OK);  // a counter that cannot be read is skipped
  sim().SetVariableError(111, focas::kFocasOk);
  for (int16_t v = 5221; v <= 5226; ++v) sim().SetVariable(v, v - 5220);
  sim().Inject("cnc_wrmacro", focas::kFocasNumberError, 1, 6);  // the counter's write
  EXPECT_EQ(WorkOffset(u"G54", 3, 2, 1, 1, 1, 1), E_FAIL);
  EXPECT_EQ(Values(), before);

  // A variable beyond the link's range is refused before connecting.
  sim().ClearTrace();
  record.VariablesBase = 32760;
  EXPECT_EQ(WorkOffset(u"G54", 0, 0, 0, 0, 0, 1), E_FAIL);
  EXPECT_EQ(TakeTrace(), Trace{});
}

// ---- Tool offsets ----

TEST_F(FocasChannel, ToolOffsetCorrectsTheWear) {
  record.WearDiameter = 2600;
  record.WearLength = 2400;
  sim().SetVariable(2603, 0.5);
  sim().SetVariable(2403, 1.0);
  EXPECT_EQ(channel.UpdateToolOffset(u"3", u"", u"", 0.02, 0), S_OK);
  EXPECT_EQ(sim().Variable(2603), 0.51);
  EXPECT_EQ(TakeTrace(), Join({kConnected, Read(2603), Write(2603, 5100000, 7), Read(111), Write(111, 0, 7),
                               kReleased}));
  EXPECT_EQ(channel.UpdateToolOffset(u"3", u"", u"", -0.02, 0.25), S_OK);
  EXPECT_EQ(sim().Variable(2603), 0.5);
  EXPECT_EQ(sim().Variable(2403), 1.25);
}

// The result is S_OK only when every requested correction was written; a failed
// call leaves both wear values as they were, so that a host trying again does not
// correct the diameter twice.
TEST_F(FocasChannel, ToolOffsetWithAFailedCorrectionFails) {
  record.WearDiameter = 2600;
  record.WearLength = 2400;
  sim().SetVariable(111, 2);
  sim().SetVariable(2603, 1.0);
  sim().SetVariable(2403, 5.0);
  const auto before = Values();
  sim().SetVariableError(2403, focas::kFocasNumberError);  // the length cannot even be read
  EXPECT_EQ(channel.UpdateToolOffset(u"3", u"", u"", 0.02, 0.1), E_FAIL);
  EXPECT_EQ(Values(), before);
  sim().SetVariableError(2403, focas::kFocasOk);
  sim().Inject("cnc_wrmacro", focas::kFocasNumberError, 1, 1);  // between the diameter and the length
  EXPECT_EQ(channel.UpdateToolOffset(u"3", u"", u"", 0.02, 0.1), E_FAIL);
  EXPECT_EQ(Values(), before);
  EXPECT_EQ(channel.UpdateToolOffset(u"3", u"", u"", 0.02, 0.1), S_OK);  // the retry corrects once
  EXPECT_EQ(sim().Variable(2603), 1.01);
  EXPECT_EQ(sim().Variable(2403), 5.1);
}

// Corrections that are no number, or too long a one, are refused before connecting;
// so is a new value that is no number (a current value near the largest double).
TEST_F(FocasChannel, CorrectionsThatAreNoNumberAreRefusedBeforeWriting) {
  record.WearDiameter = 2600;
  record.WearLength = 2400;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double bad : {nan, inf, -inf, 1e20, 1e300}) {
    EXPECT_EQ(WorkOffset(u"G54", 0, 0, 0, bad, 1, 1), E_FAIL) << bad;
    EXPECT_EQ(WorkOffset(u"G54", 0, 0, bad, 0, 0, 1), E_FAIL) << bad;
    EXPECT_EQ(channel.UpdateToolOffset(u"3", u"", u"", 0.02, bad), E_FAIL) << bad;
    EXPECT_EQ(channel.UpdateToolOffset(u"3", u"", u"", bad, 0.1), E_FAIL) << bad;
  }
  EXPECT_EQ(TakeTrace(), Trace{});
}

// A fault at any one FOCAS call of a correction: the call either succeeds whole or
// fails with the control exactly as before. With every write failing from some
// point on, the user is told what each variable now holds.
TEST_F(FocasChannel, AFaultAtAnyCallLeavesTheControlAsItWasOrSaysWhatChanged) {
  record.WearDiameter = 2600;
  record.WearLength = 2400;
  record.WorkOffsetA = record.WorkOffsetB = record.WorkOffsetC = 1;
  using Correction = std::function<HRESULT()>;
  const std::pair<const char*, Correction> corrections[] = {
      {"tool", [&] { return channel.UpdateToolOffset(u"3", u"", u"", 0.02, 0.1); }},
      {"work offset", [&] { return WorkOffset(u"G55", 0.3, 0.2, 0.1, 3.0, 2.0, 1.0); }},
      {"marked rotation", [&] { return WorkOffset(u"G56", 0, 0, 10030, 0, 0, 0.5); }},
  };
  auto prepare = [&] {
    sim().Reset();
    for (int16_t v : {2603, 2403, 111}) sim().SetVariable(v, 2.0);
    for (int16_t v = 5241; v <= 5246; ++v) sim().SetVariable(v, v - 5240.5);
    for (int16_t v = 26030; v <= 26035; ++v) sim().SetVariable(v, v - 26000);
    sim().ClearTrace();
  };
  for (const auto& [what, correct] : corrections) {
    prepare();
    ASSERT_EQ(correct(), S_OK) << what;
    std::vector<std::string> calls;  // the name of every FOCAS call the correction made
    for (const std::string& line : TakeTrace())
      if (line.starts_with("cnc_")) calls.push_back(line.substr(0, line.find('(')));
    const std::map<int16_t, double> applied = Values();
    std::map<std::string, int> seen;
    for (const std::string& call : calls) {
      const int after = seen[call]++;
      for (int times : {1, 1000}) {  // one fault, or this call and every later one of its kind
        SCOPED_TRACE(std::string(what) + ": " + call + " #" + std::to_string(after + 1) + " x" + std::to_string(times));
        prepare();
        const auto before = Values();
        sim().Inject(call, focas::kFocasNumberError, times, after);
        platform::UserMessageCapture messages;
        const HRESULT hr = correct();
        const auto now = Values();
        if (hr == S_OK) {
          // Only a counter that could not be read is left as it was.
          for (const auto& [number, pair] : applied) {
            if (number == 111) continue;
            EXPECT_EQ(now.at(number), pair) << number;
          }
        } else if (messages.messages().empty()) {
          EXPECT_EQ(now, before);
        } else {
          ASSERT_EQ(messages.messages().size(), 1u);
          const std::u16string& text = messages.messages()[0].text;
          for (const auto& [number, pair] : now) {
            if (before.at(number) == pair) continue;
            const std::u16string holds = platform::Format("#%d = %.8g (", number, pair);
            EXPECT_NE(text.find(holds), std::u16string::npos) << platform::ToUtf8(text);
          }
        }
      }
    }
  }
  sim().Reset();  // a failed release leaves its handle open on the control: that fault's own doing
}

TEST_F(FocasChannel, ToolOffsetRefusedBeforeConnecting) {
  record.WearDiameter = 2600;
  record.WearLength = 2400;
  for (const char16_t* tool : {u"0", u"201", u"x", u""})
    EXPECT_EQ(channel.UpdateToolOffset(tool, u"", u"", 0.02, 0.1), E_FAIL);
  EXPECT_EQ(channel.UpdateToolOffset(u"3", u"", u"", 0, 0), E_FAIL);  // nothing to correct
  record.WearLength = 0;
  EXPECT_EQ(channel.UpdateToolOffset(u"3", u"", u"", 0, 0.1), E_FAIL);
  record.WearDiameter = 32700;
  EXPECT_EQ(channel.UpdateToolOffset(u"200", u"", u"", 0.1, 0), E_FAIL);
  EXPECT_EQ(TakeTrace(), Trace{});
  // The table that is not used may be unset.
  EXPECT_EQ(channel.UpdateToolOffset(u"3", u"", u"", 0.1, 0), S_OK);
  EXPECT_EQ(sim().Variable(32703), 0.05);
}

}  // namespace
}  // namespace kolvane::interactive

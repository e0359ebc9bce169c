// CFocas, IInterfac: the command handshake, the status word and the probe signal.
#include <functional>

#include "focas/macro_block.h"
#include "platform/text.h"
#include "focas_fixture.h"

namespace kolvane::focas::testing {
namespace {

using platform::Bstr;
using platform::ComPtr;

// Exercises the probing interface, which talks to a macro program through numbered variables at
// fixed offsets from the bases 500 (commands and results) and 700 (settings). A command first
// reads the code variable 524; if it is not zero, the last command has not been taken and
// kMacroBusy comes back. Otherwise the arguments are written first and the code last, because the
// code is what sets the macro program going. Unless a simulated macro program is installed,
// nothing clears 524, so the tests set it to 0 themselves between commands.
class FocasProbing : public FocasFixture {
 protected:
  // The base set-up has to run first, since it names the library to load and resets the simulator
  // that Connected then reaches.
  void SetUp() override {
    FocasFixture::SetUp();
    focas_ = Connected();
    probing_ = Probing(focas_);
    SetBases(probing_.get());
  }

  // The variable numbers that the trace shows written, in order.
  static std::vector<std::string> Writes(const Trace& trace) {
    // The number starts at index 15, the length of "cnc_wrmacro(1, ", and ends at the next comma:
    // "cnc_wrmacro(1, 542, 12, ..." gives "542". This holds for one-digit handles. Writes that
    // failed are in the trace too, so they are listed as well.
    std::vector<std::string> writes;
    for (const std::string& line : trace)
      if (line.starts_with("cnc_wrmacro(")) writes.push_back(line.substr(15, line.find(',', 15) - 15));
    return writes;
  }

  // Both pointers lead to the same object, so connecting or disconnecting through focas_ also
  // decides what probing_ can do.
  ComPtr<IFocas> focas_;
  ComPtr<IInterfac> probing_;
};

// Values travel as a mantissa and a count of decimals: 1.5 is 15000000 with 7, and 30.0 is
// 30000000 with 6. The last write is the code of a move, 2, after the three targets in 542 to 544.
TEST_F(FocasProbing, MoveWritesTheTargetThenTheCode) {
  EXPECT_EQ(probing_->Move(1.5, -2.0, 30.0), S_OK);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_getmactype(1) = 0", "cnc_rdmacro(1, 524, 12) = 0", "cnc_getmactype(1) = 0",
                                "cnc_getmactype(1) = 0", "cnc_wrmacro(1, 542, 12, 15000000, 7) = 0",
                                "cnc_getmactype(1) = 0", "cnc_wrmacro(1, 543, 12, -20000000, 7) = 0",
                                "cnc_getmactype(1) = 0", "cnc_wrmacro(1, 544, 12, 30000000, 6) = 0",
                                "cnc_getmactype(1) = 0", "cnc_wrmacro(1, 524, 12, 20000000, 7) = 0"}));
  // 524 still holds 2, so the second command is turned away before it can overwrite targets that
  // are waiting.
  EXPECT_EQ(probing_->Measure(1, 2, 3), kMacroBusy);  // the macro program has not taken the move yet
  EXPECT_EQ(Writes(TakeTrace()), std::vector<std::string>{});
  // Clearing the code plays the part of the macro program taking the command.
  sim().SetVariable(524, 0);
  EXPECT_EQ(probing_->Measure(1, 2, 3), S_OK);
  EXPECT_EQ(sim().Variable(524), 7.0);
}

// Checks the order of the writes for commands with rotary arguments, which use 518 to 520 for the
// axes 6 to 8.
TEST_F(FocasProbing, CommandsWriteTheirArgumentsInOrder) {
  struct Case {
    const char* name;
    std::function<HRESULT(IInterfac*)> command;
    std::vector<std::string> writes;
    int opcode;
  };
  const Case cases[] = {
      {"MoveRotaryTable", [](IInterfac* p) { return p->MoveRotaryTable(7, 90.0, 1); }, {"518", "519", "520", "524"}, 3},
      {"MoveWrist", [](IInterfac* p) { return p->MoveWrist(6, 10.0, 8, 20.0); },
       {"518", "519", "520", "518", "520", "524"}, 6},
      {"ReqPosition", [](IInterfac* p) { return p->ReqPosition(); }, {"524"}, 11},
  };
  for (const Case& c : cases) {
    // The previous command left its code here, and the next one would be refused as busy.
    sim().SetVariable(524, 0);
    TakeTrace();
    EXPECT_EQ(c.command(probing_.get()), S_OK) << c.name;
    EXPECT_EQ(Writes(TakeTrace()), c.writes) << c.name;
    EXPECT_EQ(sim().Variable(524), c.opcode) << c.name;
  }
  // These are the values MoveWrist left behind, as ReqPosition wrote nothing but its code.
  // MoveWrist writes all three axes and then its two angles, so axis 7, which it was not given,
  // still holds kNoMove.
  EXPECT_EQ(sim().Variable(518), 10.0);
  EXPECT_EQ(sim().Variable(519), kNoMove);
  EXPECT_EQ(sim().Variable(520), 20.0);
  sim().SetVariable(524, 0);
  // A single axis is selected by value rather than by leaving the others out: 519 receives 90.0
  // for axis 7, and its neighbours receive kNoMove so that no old angle remains.
  EXPECT_EQ(probing_->MoveRotaryTable(7, 90.0, 1), S_OK);
  EXPECT_EQ(sim().Variable(518), kNoMove);
  EXPECT_EQ(sim().Variable(519), 90.0);
  EXPECT_EQ(sim().Variable(520), kNoMove);
}

// A command stops at the first failing step, and the code goes out only if all before it went
// well.
TEST_F(FocasProbing, FailuresStopTheHandshake) {
  // The busy check itself fails here, so no argument is written.
  sim().SetVariableError(524, kFocasNumberError);
  EXPECT_EQ(probing_->Move(1, 2, 3), E_FAIL);
  EXPECT_EQ(Writes(TakeTrace()), std::vector<std::string>{});
  sim().SetVariableError(524, 0);
  // The second of the three targets fails. 542 has been written by then, but without the code the
  // macro program does not act on a half-written set.
  sim().SetVariableError(543, kFocasNumberError);
  sim().SetVariable(524, 0);
  EXPECT_EQ(probing_->Move(1, 2, 3), E_FAIL);
  EXPECT_EQ(sim().Variable(524), 0.0);  // the code is never written after a failed argument
  // Wrist axes outside 0 to 8 are refused before anything is touched.
  TakeTrace();
  EXPECT_EQ(probing_->MoveWrist(9, 1.0, 6, 2.0), E_FAIL);
  EXPECT_EQ(probing_->MoveWrist(6, 1.0, -1, 2.0), E_FAIL);
  EXPECT_TRUE(TakeTrace().empty());
}

// The move speed goes to the settings block and then to the command block (704, 528), the touch
// speed to the settings only (705), and the rotary speed to the command block only (529).
TEST_F(FocasProbing, SpeedsGoToTheSettingsAndCommandBlocks) {
  EXPECT_EQ(probing_->SetMoveSpeed(250.0), S_OK);
  EXPECT_EQ(probing_->SetTouchSpeed(20.0), S_OK);
  EXPECT_EQ(probing_->SetRotarySpeed(5.0), S_OK);
  EXPECT_EQ(Writes(TakeTrace()), (std::vector<std::string>{"704", "528", "705", "529"}));
  // With a code pending, the rotary speed must not change under the command that is waiting, so
  // 529 keeps 5.0.
  sim().SetVariable(524, 2);
  EXPECT_EQ(probing_->SetRotarySpeed(6.0), kMacroBusy);
  EXPECT_EQ(sim().Variable(529), 5.0);
  // The settings write comes first, so its failure leaves the command block at the earlier 250.0.
  sim().SetVariableError(704, kFocasNumberError);
  EXPECT_EQ(probing_->SetMoveSpeed(1.0), E_FAIL);
  EXPECT_EQ(sim().Variable(528), 250.0);
}

// Whether a command is active is read from 526. At zero there is nothing to leave, and the call
// succeeds without writing.
TEST_F(FocasProbing, ExitMonitorOnlyWhileACommandIsActive) {
  sim().SetVariable(526, 0);
  EXPECT_EQ(probing_->ExitMonitor(), S_OK);
  EXPECT_EQ(Writes(TakeTrace()), std::vector<std::string>{});
  sim().SetVariable(526, 7);
  EXPECT_EQ(probing_->ExitMonitor(), S_OK);
  EXPECT_EQ(sim().Variable(524), 14.0);
  // The first exit code, 14, is still in 524, so the usual handshake refuses a second one.
  EXPECT_EQ(probing_->ExitMonitor(), kMacroBusy);
}

TEST_F(FocasProbing, ResultsAreReadFromTheOutputBlock) {
  // Each variable holds its own offset, so every result shows which variable it came from.
  for (int offset = 30; offset <= 41; ++offset) sim().SetVariable(static_cast<int16_t>(500 + offset), offset);
  double v[9] = {};
  EXPECT_EQ(probing_->GetLastHitPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), S_OK);
  // The outputs do not follow the variable order: the fourth to sixth come from offsets 36 to 38,
  // and the last three from 33 to 35.
  EXPECT_EQ(std::vector<double>(v, v + 9), (std::vector<double>{30, 31, 32, 36, 37, 38, 33, 34, 35}));
  double i = 0, j = 0, k = 0;
  EXPECT_EQ(probing_->GetLastProbingVector(&i, &j, &k), S_OK);
  EXPECT_EQ(std::vector<double>({i, j, k}), (std::vector<double>{39, 40, 41}));
  double angle = 0;
  // The axis number is added to the start of the output block: 500 + 30 + 7 = 537.
  EXPECT_EQ(probing_->GetRotaryTablePosition(7, &angle), S_OK);
  EXPECT_EQ(angle, 37.0);
  sim().SetVariableError(531, kFocasNumberError);
  // A marker that no variable holds, to show that the third output is left alone once the second
  // read has failed.
  v[2] = -1;
  EXPECT_EQ(probing_->GetLastHitPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), E_FAIL);
  EXPECT_EQ(v[2], -1);  // nothing read after the failure
  EXPECT_EQ(probing_->GetLastHitPosition(&v[0], nullptr, &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), E_POINTER);
}

// The properties reach 524 to 526 directly, outside the handshake: the second and third writes
// succeed although 524 is already non-zero.
TEST_F(FocasProbing, PropertiesReadAndWriteTheCommandBlock) {
  EXPECT_EQ(probing_->put_Opcodei(2), S_OK);
  EXPECT_EQ(probing_->put_LastOp(3), S_OK);
  EXPECT_EQ(probing_->put_CmdStatus(4), S_OK);
  EXPECT_EQ(Writes(TakeTrace()), (std::vector<std::string>{"524", "525", "526"}));
  LONG op = 0, last = 0, status = 0;
  EXPECT_EQ(probing_->get_Opcodei(&op), S_OK);
  EXPECT_EQ(probing_->get_LastOp(&last), S_OK);
  EXPECT_EQ(probing_->get_CmdStatus(&status), S_OK);
  EXPECT_EQ(std::vector<LONG>({op, last, status}), (std::vector<LONG>{2, 3, 4}));
  EXPECT_EQ(probing_->get_LastOp(nullptr), E_POINTER);
  sim().SetVariableError(525, kFocasNumberError);
  // A failed read must leave the caller's value as it was.
  last = 99;
  EXPECT_EQ(probing_->get_LastOp(&last), E_FAIL);
  EXPECT_EQ(last, 99);
}

// The end of the range is exclusive: 100 to 103 writes 100, 101 and 102, and equal bounds write
// nothing.
TEST_F(FocasProbing, InitializeDataClearsARange) {
  EXPECT_EQ(probing_->InitializeData(100, 100), S_OK);
  EXPECT_EQ(Writes(TakeTrace()), std::vector<std::string>{});
  EXPECT_EQ(probing_->InitializeData(100, 103), S_OK);
  EXPECT_EQ(Writes(TakeTrace()), (std::vector<std::string>{"100", "101", "102"}));
  // The failed write to 101 is traced and ends the loop, so 102 is not tried.
  sim().SetVariableError(101, kFocasNumberError);
  EXPECT_EQ(probing_->InitializeData(100, 103), E_FAIL);
  EXPECT_EQ(Writes(TakeTrace()), (std::vector<std::string>{"100", "101"}));
  // Numbers past the 16-bit range would wrap onto other variables.
  EXPECT_EQ(probing_->InitializeData(32760, 32769), E_FAIL);
  // With the exclusive end 32769 the last variable would be 32768, one too many. The range is
  // refused as a whole, although 32760 to 32767 would fit.
  EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(FocasProbing, AxesMapSelectsTheMachinePositionVariables) {
  // The entries stand in the order X Y Z U V W A B C, while GetPosition returns X Y Z A B C U V W.
  // So the 4 at index 6 (A) appears as the fourth result, 40, and the 5 at index 8 (C) as the
  // sixth, 50. The tenth entry lies outside the count of 9 that is passed.
  SHORT map[10] = {1, 2, 3, 0, 0, 0, 4, 0, 5, 6};
  EXPECT_EQ(probing_->SetAxesMap(9, map), S_OK);
  // An entry e is read from variable 5020 + e.
  for (int e = 1; e <= 5; ++e) sim().SetVariable(static_cast<int16_t>(5020 + e), e * 10.0);
  double v[9];
  // The marker shows that unmapped axes are actively set to 0.0.
  std::fill(std::begin(v), std::end(v), -1.0);
  EXPECT_EQ(probing_->GetPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), S_OK);
  EXPECT_EQ(std::vector<double>(v, v + 9), (std::vector<double>{10, 20, 30, 40, 0, 50, 0, 0, 0}));
  Trace reads;
  for (const std::string& line : TakeTrace())
    if (line.starts_with("cnc_rdmacro")) reads.push_back(line);
  // One read for each mapped axis; entries of 0 cause no call.
  EXPECT_EQ(reads, (Trace{"cnc_rdmacro(1, 5021, 12) = 0", "cnc_rdmacro(1, 5022, 12) = 0",
                          "cnc_rdmacro(1, 5023, 12) = 0", "cnc_rdmacro(1, 5024, 12) = 0",
                          "cnc_rdmacro(1, 5025, 12) = 0"}));

  // S_FALSE passes a SUCCEEDED test, so a caller has to compare with S_OK to notice that the map
  // was refused.
  EXPECT_EQ(probing_->SetAxesMap(10, map), S_FALSE);  // the old map stays
  EXPECT_EQ(probing_->SetAxesMap(2, map), S_FALSE);
  EXPECT_EQ(probing_->SetAxesMap(3, nullptr), E_POINTER);
  std::fill(std::begin(v), std::end(v), -1.0);
  EXPECT_EQ(probing_->GetPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), S_OK);
  EXPECT_EQ(std::vector<double>(v, v + 9), (std::vector<double>{10, 20, 30, 40, 0, 50, 0, 0, 0}));
  EXPECT_EQ(probing_->SetAxesMap(3, map), S_OK);  // U to C cleared
  // A shorter map replaces the whole of the old one, so A and C no longer read their variables.
  EXPECT_EQ(probing_->GetPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), S_OK);
  EXPECT_EQ(std::vector<double>(v, v + 9), (std::vector<double>{10, 20, 30, 0, 0, 0, 0, 0, 0}));
  sim().SetVariableError(5022, kFocasNumberError);
  TakeTrace();
  EXPECT_EQ(probing_->GetPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), E_FAIL);
  // Y and Z held 20 and 30 from the call before. They are 0 now because the outputs are cleared
  // before reading starts.
  EXPECT_EQ(std::vector<double>(v, v + 9), (std::vector<double>{10, 0, 0, 0, 0, 0, 0, 0, 0}));
  const Trace trace = TakeTrace();
  // The failed read of Y is the last one; Z is not asked for.
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const std::string& l) { return l.starts_with("cnc_rdmacro"); }),
            2);
}

// Every operation on the command and settings blocks, for the bases tests.
struct BlockOperation {
  const char* name;
  std::function<HRESULT(IInterfac*)> call;
};
// The arguments are valid in every entry, so that in the bases tests an E_FAIL can only come from
// the base.
std::vector<BlockOperation> BlockOperations() {
  // Static because the returned functions write to them after this function has returned. Their
  // values are not looked at.
  static double d[9];
  static LONG value;
  return {
      {"Move", [](IInterfac* p) { return p->Move(1, 2, 3); }},
      {"Measure", [](IInterfac* p) { return p->Measure(1, 2, 3); }},
      {"MoveRotaryTable", [](IInterfac* p) { return p->MoveRotaryTable(7, 90.0, 1); }},
      {"MoveWrist", [](IInterfac* p) { return p->MoveWrist(6, 10.0, 8, 20.0); }},
      {"ReqPosition", [](IInterfac* p) { return p->ReqPosition(); }},
      {"ExitMonitor", [](IInterfac* p) { return p->ExitMonitor(); }},
      {"SetRotarySpeed", [](IInterfac* p) { return p->SetRotarySpeed(5.0); }},
      {"SetMoveSpeed", [](IInterfac* p) { return p->SetMoveSpeed(100.0); }},
      {"SetTouchSpeed", [](IInterfac* p) { return p->SetTouchSpeed(10.0); }},
      {"GetRotaryTablePosition", [](IInterfac* p) { return p->GetRotaryTablePosition(7, &d[0]); }},
      {"GetLastHitPosition",
       [](IInterfac* p) { return p->GetLastHitPosition(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8]); }},
      {"GetLastProbingVector", [](IInterfac* p) { return p->GetLastProbingVector(&d[0], &d[1], &d[2]); }},
      {"get_Opcodei", [](IInterfac* p) { return p->get_Opcodei(&value); }},
      {"put_Opcodei", [](IInterfac* p) { return p->put_Opcodei(0); }},
      {"get_LastOp", [](IInterfac* p) { return p->get_LastOp(&value); }},
      {"put_LastOp", [](IInterfac* p) { return p->put_LastOp(0); }},
      {"get_CmdStatus", [](IInterfac* p) { return p->get_CmdStatus(&value); }},
      {"put_CmdStatus", [](IInterfac* p) { return p->put_CmdStatus(1); }},
  };
}

// A base that puts a variable of the blocks beyond the 16-bit numbers of the library
// (or beyond 32 bits, where the text saturates) fails before anything is sent,
// instead of wrapping onto other variables or overflowing.
TEST_F(FocasProbing, BasesBeyondTheVariableNumbersSendNothing) {
  // The values cover text beyond 32 bits on both sides, a base whose sum with an offset would
  // overflow 32 bits, and bases outside 16 bits only. Cut to 16 bits, -40000 would become 25536, a
  // perfectly valid variable.
  for (const char16_t* base : {u"99999999999", u"-99999999999", u"2147483647", u"40000", u"-40000"}) {
    // Both bases are set, since some operations use only the settings block.
    SetBases(probing_.get(), base, base);
    for (const BlockOperation& op : BlockOperations()) {
      TakeTrace();
      EXPECT_EQ(op.call(probing_.get()), E_FAIL) << op.name << " with bases " << platform::ToUtf8(base);
      EXPECT_EQ(TakeTrace(), Trace{}) << op.name << " with bases " << platform::ToUtf8(base);
    }
  }
  // The last variable of the command block (MV_VARIABLESI + 2) at the end of the
  // numbers: the block is whole.
  SetBases(probing_.get(), u"32723", u"32762");
  // The targets are 32723 + 42 to 44, that is 32765 to 32767, and the code is at 32723 + 24 =
  // 32747.
  EXPECT_EQ(probing_->Move(1, 2, 3), S_OK);
  EXPECT_EQ(Writes(TakeTrace()), (std::vector<std::string>{"32765", "32766", "32767", "32747"}));
  // 32762 + 5 = 32767, again the last number there is.
  EXPECT_EQ(probing_->SetTouchSpeed(10.0), S_OK);
  EXPECT_EQ(Writes(TakeTrace()), std::vector<std::string>{"32767"});
  // One past it: a move fails whole, while a command without targets still fits.
  SetBases(probing_.get(), u"32724", u"700");
  // The code variable has moved to 32724 + 24 and must read zero for the command below to be
  // accepted.
  sim().SetVariable(32748, 0);
  TakeTrace();
  // Only the third target, 32768, is out of range, yet not even the busy check is sent: every
  // number is checked before the first call.
  EXPECT_EQ(probing_->Move(1, 2, 3), E_FAIL);
  EXPECT_EQ(TakeTrace(), Trace{});
  EXPECT_EQ(probing_->ReqPosition(), S_OK);
  EXPECT_EQ(Writes(TakeTrace()), std::vector<std::string>{"32748"});
  // A move speed goes to both blocks, so either one out of reach sends neither.
  SetBases(probing_.get(), u"500", u"32764");
  TakeTrace();
  // 32764 + 4 = 32768 is out of reach, while 528 would fit.
  EXPECT_EQ(probing_->SetMoveSpeed(100.0), E_FAIL);
  EXPECT_EQ(TakeTrace(), Trace{});
  SetBases(probing_.get(), u"32740", u"700");
  TakeTrace();
  // The reverse case: 32740 + 28 = 32768 is out of reach. 704 fits and would be written first, so
  // this shows that both are checked in advance.
  EXPECT_EQ(probing_->SetMoveSpeed(100.0), E_FAIL);
  EXPECT_EQ(TakeTrace(), Trace{});
}

// Offsets given by the caller are checked the same way.
TEST_F(FocasProbing, OffsetsBeyondTheVariableNumbersSendNothing) {
  double angle = 0.0;
  // The sum is 33297, above 32767.
  EXPECT_EQ(probing_->GetRotaryTablePosition(32767, &angle), E_FAIL);  // 500 + 30 + 32767
  EXPECT_EQ(TakeTrace(), Trace{});
  SHORT map[3] = {1, 2, 30000};  // 5020 + 30000
  // The map is accepted with this entry; the range check belongs to GetPosition.
  ASSERT_EQ(probing_->SetAxesMap(3, map), S_OK);
  double v[9];
  // X and Y could be read, but one entry out of range stops the call before the first read.
  EXPECT_EQ(probing_->GetPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), E_FAIL);
  EXPECT_EQ(TakeTrace(), Trace{});
}

// StopProbe issues the same library reset as ResetCnc. Without a connection these calls and
// GetStatus fail before reaching the library.
TEST_F(FocasProbing, ResetNeedsAConnection) {
  EXPECT_EQ(probing_->ResetCnc(), S_OK);
  sim().Inject("cnc_reset", kFocasSocketError);
  EXPECT_EQ(probing_->StopProbe(), E_FAIL);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_reset(1) = 0", "cnc_reset(1) = -16"}));
  ASSERT_EQ(focas_->Disconnect(), S_OK);
  TakeTrace();
  INT status = 0;
  EXPECT_EQ(probing_->ResetCnc(), E_FAIL);
  EXPECT_EQ(probing_->StopProbe(), E_FAIL);
  EXPECT_EQ(probing_->GetStatus(nullptr, &status), E_FAIL);
  EXPECT_TRUE(TakeTrace().empty());
}

// One row for the status word. The probe text gives an area letter, a four-digit address, a bit
// and a level; level H means that a set bit is a deflected probe, and L that a set bit is a seated
// one.
struct StatusCase {
  const char* what;
  ControllerStatus status;
  const char16_t* probe;
  uint8_t pmc_byte;  // X4
  int expected;
};

// The expected words are sums: 0x80 at rest, 0x40 alarm, 0x08 jog or handle mode, 0x04 probe not
// seated, 0x0100 feed hold, 0x0400 emergency stop. The emergency case is 0x0400 + 0x80 + 0x08 =
// 0x0488, and the deflected probe in jog is 0x80 + 0x08 + 0x04 = 0x8C.
TEST_F(FocasProbing, StatusWordComposesModeMotionProbeAndAlarms) {
  const StatusCase cases[] = {
      {"memory mode, moving, seated", {.aut = 1, .run = 3, .motion = 1}, u"X0004.7H", 0x00, 0x11},
      {"jog at rest, seated", {.aut = 4}, u"X0004.7H", 0x00, 0x88},
      {"handle mode at rest", {.aut = 5}, u"X0004.7H", 0x00, 0x88},
      {"emergency stop", {.aut = 4, .emergency = 1}, u"X0004.7H", 0x00, 0x0488},
      {"probe deflected", {.aut = 4}, u"X0004.7H", 0x80, 0x8C},
      {"level L, bit set: seated", {.aut = 4}, u" X 4.7 L ", 0x80, 0x88},
      {"short text counts as not seated", {.aut = 4}, u"X4.7H", 0x00, 0x8C},
      {"address 0 does not parse", {.aut = 4}, u"X0000.7H", 0x00, 0x8C},
      {"bit 8 does not parse", {.aut = 4}, u"X0004.8H", 0x00, 0x8C},
      {"feed hold", {.aut = 1, .run = 2}, u"X0004.7H", 0x00, 0x0180},
      {"alarm", {.alarm = 2}, u"X0004.7H", 0x00, 0xC0},
  };
  for (const StatusCase& c : cases) {
    sim().SetStatus(c.status);
    // Area 3 is the one read for the letter X, and 4 is the address.
    sim().SetPmcByte(3, 4, c.pmc_byte);
    Bstr probe(c.probe);
    INT word = -1;
    // A probe text that cannot be used does not fail the call. It only counts as not seated, which
    // is the cautious answer.
    EXPECT_EQ(probing_->GetStatus(probe.get(), &word), S_OK) << c.what;
    EXPECT_EQ(word, c.expected) << c.what;
  }
}

TEST_F(FocasProbing, StatusAsksTheAlarmKindForAnAlarmOfTypeOne) {
  // Pairs of the alarm data and the part it adds to the high byte of the word; data 1 adds
  // nothing.
  const std::pair<int32_t, int> kinds[] = {{4, 0x0800}, {6, 0x0700}, {7, 0x0E00}, {1, 0}};
  sim().SetStatus({.alarm = 1});
  Bstr probe(u"X0004.7H");
  for (auto [data, high] : kinds) {
    sim().SetAlarmData(data);
    INT word = 0;
    EXPECT_EQ(probing_->GetStatus(probe.get(), &word), S_OK);
    // For data 4 the word is 0x0800 + 0x80 + 0x40 = 0x08C0.
    EXPECT_EQ(word, high + 0xC0) << data;
  }
  // Each call makes one round of three: status, probe signal, then alarm kind.
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_statinfo(1) = 0", "pmc_rdpmcrng(1, 3, 0, 4, 4, 9) = 0", "cnc_alarm(1) = 0",
                                "cnc_statinfo(1) = 0", "pmc_rdpmcrng(1, 3, 0, 4, 4, 9) = 0", "cnc_alarm(1) = 0",
                                "cnc_statinfo(1) = 0", "pmc_rdpmcrng(1, 3, 0, 4, 4, 9) = 0", "cnc_alarm(1) = 0",
                                "cnc_statinfo(1) = 0", "pmc_rdpmcrng(1, 3, 0, 4, 4, 9) = 0", "cnc_alarm(1) = 0"}));
}

// The failures are armed from the last call of the round back to the first, and the word keeps its
// -1 through all of them.
TEST_F(FocasProbing, StatusFailuresLeaveTheWordUnwritten) {
  Bstr probe(u"G0012.0L");
  INT word = -1;
  sim().SetStatus({.alarm = 1});
  sim().Inject("cnc_alarm", kFocasSocketError);
  // A failed alarm query gives S_FALSE, not an error code, and the word is still not written.
  // Testing with SUCCEEDED alone would miss it.
  EXPECT_EQ(probing_->GetStatus(probe.get(), &word), S_FALSE);
  sim().Inject("pmc_rdpmcrng", kFocasSocketError);
  EXPECT_EQ(probing_->GetStatus(probe.get(), &word), E_FAIL);
  sim().Inject("cnc_statinfo", kFocasSocketError);
  EXPECT_EQ(probing_->GetStatus(probe.get(), &word), E_FAIL);
  EXPECT_EQ(word, -1);
  EXPECT_EQ(probing_->GetStatus(probe.get(), nullptr), E_POINTER);
  // The second call of the first round: letter G selects area 0, and "0012" address 12.
  EXPECT_EQ(TakeTrace()[1], "pmc_rdpmcrng(1, 0, 0, 12, 12, 9) = 0");
}

TEST_F(FocasProbing, ProbeCheckWritesOnlyWhenItReadTheSignal) {
  LONG seated = 5;
  Bstr short_text(u"X4.7H"), bad(u"Q0004.7H"), good(u"F0010.3L");
  // S_OK does not mean that the signal was read. For unusable text the output keeps its old value,
  // 5, so a caller has to preset it.
  EXPECT_EQ(probing_->CheckProbeSeated(short_text.get(), &seated), S_OK);
  EXPECT_EQ(probing_->CheckProbeSeated(bad.get(), &seated), S_OK);
  EXPECT_EQ(seated, 5);
  EXPECT_TRUE(TakeTrace().empty());
  // 0x08 is bit 3 alone, and with level L a set bit means seated.
  sim().SetPmcByte(1, 10, 0x08);
  EXPECT_EQ(probing_->CheckProbeSeated(good.get(), &seated), S_OK);
  EXPECT_EQ(seated, 1);
  // 0xF7 is every bit except bit 3, which shows that the neighbouring bits have no influence.
  sim().SetPmcByte(1, 10, 0xF7);
  EXPECT_EQ(probing_->CheckProbeSeated(good.get(), &seated), S_OK);
  EXPECT_EQ(seated, 0);
}

// With a macro program installed, the simulator acts as soon as the code is written and clears it
// again, so commands can follow each other without help from the test.
TEST_F(FocasProbing, SimulatedMacroProgramCarriesCommandsOut) {
  sim().SetMacroProgram(500);
  EXPECT_EQ(probing_->Measure(1.5, 2.5, -3.0), S_OK);
  EXPECT_EQ(TakeTrace().back(), "macro program: command 7 done");
  EXPECT_EQ(probing_->Move(4, 5, 6), S_OK);  // ready again at once
  LONG op = -1, last = -1;
  EXPECT_EQ(probing_->get_Opcodei(&op), S_OK);
  EXPECT_EQ(probing_->get_LastOp(&last), S_OK);
  // The code is back to 0 and the last operation is 2, the code of the move.
  EXPECT_EQ(std::make_pair(op, last), std::make_pair(LONG{0}, LONG{2}));
  SHORT map[3] = {1, 2, 3};
  ASSERT_EQ(probing_->SetAxesMap(3, map), S_OK);
  double v[9];
  EXPECT_EQ(probing_->GetPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), S_OK);
  // The simulated move stores its targets where the machine position of axes 1 to 3 is read.
  EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{4, 5, 6}));
  double i = 0, j = 0, k = 0;
  EXPECT_EQ(probing_->GetLastProbingVector(&i, &j, &k), S_OK);
  EXPECT_EQ(std::vector<double>({i, j, k}), (std::vector<double>{0, 0, 1}));
  // A program whose command block would leave the variable numbers is not installed.
  for (int base : {INT32_MAX, 32724, -40000}) {
    sim().SetMacroProgram(base);
    // No program takes the command in this loop, so the code of the previous round would make the
    // next Move busy.
    sim().SetVariable(524, 0);
    TakeTrace();
    EXPECT_EQ(probing_->Move(1, 2, 3), S_OK) << base;
    // The program installed earlier at 500 must not answer either. 32724 is the first base that is
    // too high, as 32724 + 44 = 32768.
    EXPECT_NE(TakeTrace().back(), "macro program: command 2 done") << base;
  }
}

}  // namespace
}  // namespace kolvane::focas::testing

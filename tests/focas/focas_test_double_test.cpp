// CFocasTest: the in-memory controller that plays the probing macro program.
#include <cmath>

#include "focas/macro_block.h"
#include "focas_fixture.h"

namespace kolvane::focas::testing {
namespace {

using platform::Bstr;
using platform::ComPtr;

class FocasTestDouble : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateFocasTest(nullptr, IID_IFocas, focas_.out_void()), S_OK);
    probing_ = focas_.As<IInterfac>();
    Bstr program(u"0"), macro(u"500"), persisted(u"700");
    ASSERT_EQ(probing_->SetBaseAddresses(program.get(), macro.get(), persisted.get()), S_OK);
    SHORT map[3] = {1, 2, 3};
    ASSERT_EQ(probing_->SetAxesMap(3, map), S_OK);
  }

  double Var(SHORT number) {
    double value = NAN;
    EXPECT_EQ(focas_->ReadMacroVariableDbl(number, &value), S_OK);
    return value;
  }
  INT Poll() {
    INT status = -1;
    EXPECT_EQ(probing_->GetStatus(nullptr, &status), S_OK);
    return status;
  }
  double PositionX() {
    double v[9];
    EXPECT_EQ(probing_->GetPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), S_OK);
    return v[0];
  }

  ComPtr<IFocas> focas_;
  ComPtr<IInterfac> probing_;
};

TEST_F(FocasTestDouble, MoveCompletesOnTheSecondPoll) {
  ASSERT_EQ(probing_->put_LastOp(0), S_OK);
  EXPECT_EQ(probing_->Move(1, 2, 3), S_OK);
  EXPECT_EQ(Var(524), 2.0);
  EXPECT_EQ(Var(526), 2.0);
  EXPECT_EQ(std::vector<double>({Var(542), Var(543), Var(544)}), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Poll(), 129);
  EXPECT_EQ(Var(524), 2.0);
  EXPECT_EQ(Poll(), 128);
  EXPECT_EQ(Var(524), 0.0);
  EXPECT_EQ(Var(525), 2.0);
  EXPECT_DOUBLE_EQ(PositionX(), 1.1);
  // Finished stays finished until the client clears LastOp.
  EXPECT_EQ(Poll(), 128);
  EXPECT_EQ(Var(525), 2.0);
}

TEST_F(FocasTestDouble, MeasureLeavesTheHitAndTheVector) {
  ASSERT_EQ(probing_->put_LastOp(0), S_OK);
  EXPECT_EQ(probing_->Measure(1, 2, 3), S_OK);
  Poll();
  Poll();
  EXPECT_EQ(std::vector<double>({Var(530), Var(531), Var(532)}), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(std::vector<double>({Var(539), Var(540), Var(541)}), (std::vector<double>{0, 0, 1}));
  LONG last = 0;
  EXPECT_EQ(probing_->get_LastOp(&last), S_OK);
  EXPECT_EQ(last, 7);
  double x = 0, y = 0, z = 0, a, b, c, u, v, w;
  EXPECT_EQ(probing_->GetLastHitPosition(&x, &y, &z, &a, &b, &c, &u, &v, &w), S_OK);
  EXPECT_EQ(std::vector<double>({x, y, z}), (std::vector<double>{1, 2, 3}));
}

TEST_F(FocasTestDouble, CommandsWaitForTheMacroProgram) {
  ASSERT_EQ(focas_->WriteMacroVariable(524, 3), S_OK);
  EXPECT_EQ(probing_->Move(7, 8, 9), kMacroBusy);
  EXPECT_EQ(probing_->Measure(7, 8, 9), kMacroBusy);
  EXPECT_EQ(probing_->SetMoveSpeed(100), kMacroBusy);
  EXPECT_EQ(probing_->ExitMonitor(), kMacroBusy);
  EXPECT_EQ(Var(542), 0.0);
  EXPECT_EQ(Var(528), 0.0);
}

TEST_F(FocasTestDouble, AnyOtherCommandCompletesWithoutACountdown) {
  ASSERT_EQ(probing_->put_LastOp(0), S_OK);
  EXPECT_EQ(probing_->ReqPosition(), S_OK);  // its own step completes it
  EXPECT_EQ(Var(524), 0.0);
  EXPECT_EQ(Var(525), 11.0);
  ASSERT_EQ(probing_->put_LastOp(0), S_OK);
  EXPECT_EQ(probing_->MoveRotaryTable(8, 45.0, 0), S_OK);
  EXPECT_EQ(std::vector<double>({Var(518), Var(519), Var(520)}), (std::vector<double>{kNoMove, kNoMove, 45.0}));
  EXPECT_EQ(Poll(), 129);
  EXPECT_EQ(Poll(), 128);
  EXPECT_EQ(Var(525), 3.0);
}

TEST_F(FocasTestDouble, WristMoveAndExitMonitorWriteTheirBlock) {
  ASSERT_EQ(probing_->put_LastOp(0), S_OK);
  EXPECT_EQ(probing_->MoveWrist(6, 10.0, 8, 20.0), S_OK);
  EXPECT_EQ(std::vector<double>({Var(518), Var(519), Var(520), Var(524), Var(526)}),
            (std::vector<double>{10.0, kNoMove, 20.0, 6, 6}));
  EXPECT_EQ(Poll(), 129);
  EXPECT_EQ(Poll(), 128);
  EXPECT_EQ(Var(525), 6.0);

  // 14 goes out with the command status cleared; the operation's own step takes it.
  ASSERT_EQ(probing_->put_LastOp(0), S_OK);
  EXPECT_EQ(probing_->ExitMonitor(), S_OK);
  EXPECT_EQ(std::vector<double>({Var(524), Var(525), Var(526)}), (std::vector<double>{0, 14, 0}));
}

TEST_F(FocasTestDouble, ResetClearsTheBusyBitOfAHeldCommand) {
  ASSERT_EQ(probing_->put_LastOp(0), S_OK);
  ASSERT_EQ(probing_->Move(1, 2, 3), S_OK);
  EXPECT_EQ(Poll(), 129);
  ASSERT_EQ(probing_->put_LastOp(9), S_OK);  // a finished command not yet taken: no step runs
  EXPECT_EQ(Poll(), 129);
  EXPECT_EQ(probing_->ResetCnc(), E_FAIL);
  EXPECT_EQ(Poll(), 128);
  EXPECT_EQ(Var(524), 2.0);
}

TEST_F(FocasTestDouble, NotANumberInLastOpHoldsTheCommand) {
  ASSERT_EQ(focas_->WriteMacroVariableDbl(525, NAN), S_OK);
  EXPECT_EQ(probing_->Move(1, 2, 3), S_OK);
  Poll();
  Poll();
  EXPECT_EQ(Var(524), 2.0);
}

TEST_F(FocasTestDouble, FixedAnswersOfTheLinkOperations) {
  Bstr text;
  SHORT pos = 40;
  EXPECT_EQ(focas_->ReadMacroString(&pos, text.out()), E_FAIL);
  EXPECT_EQ(text.view(), u"Hello");
  EXPECT_EQ(pos, 40);
  LONG status = 0;
  EXPECT_EQ(focas_->get_ConnectStatus(&status), S_OK);
  EXPECT_EQ(status, 1);
  Bstr connstr(u"10.0.0.5 8193");
  EXPECT_EQ(focas_->Connect(connstr.get()), S_OK);
  EXPECT_EQ(focas_->Disconnect(), S_OK);
  LONG mcr = 5;
  SHORT dec = 6;
  EXPECT_EQ(focas_->DoubleToFanuc(12.5, &mcr, &dec), S_OK);
  EXPECT_EQ(std::make_pair(mcr, dec), std::make_pair(LONG{5}, SHORT{6}));
  SHORT download = 9;
  EXPECT_EQ(focas_->EndDownload(&download), S_OK);
  EXPECT_EQ(download, 0);
  EXPECT_EQ(probing_->ResetCnc(), E_FAIL);
  EXPECT_EQ(probing_->StopProbe(), E_FAIL);
  LONG seated = 0;
  EXPECT_EQ(probing_->CheckProbeSeated(nullptr, &seated), S_OK);
  EXPECT_EQ(seated, 1);
}

TEST_F(FocasTestDouble, OutsideTheTableFailsAndUnknownAxesAreSkipped) {
  double value = 0;
  for (SHORT number : {SHORT{-1}, SHORT{10000}, SHORT{32767}}) {
    EXPECT_EQ(focas_->ReadMacroVariableDbl(number, &value), E_FAIL) << number;
    EXPECT_EQ(focas_->WriteMacroVariableDbl(number, 1.0), E_FAIL) << number;
  }
  EXPECT_EQ(focas_->WriteMacroVariableDbl(9999, 4.0), S_OK);
  EXPECT_EQ(Var(9999), 4.0);
  EXPECT_EQ(probing_->InitializeData(9998, 10001), E_FAIL);
  EXPECT_EQ(Var(9999), 0.0);

  // A command block beyond the table fails instead of reaching past it.
  Bstr program(u"0"), macro(u"9990"), persisted(u"0");
  ASSERT_EQ(probing_->SetBaseAddresses(program.get(), macro.get(), persisted.get()), S_OK);
  EXPECT_EQ(probing_->Move(1, 2, 3), E_FAIL);
  INT status = 0;
  EXPECT_EQ(probing_->GetStatus(nullptr, &status), E_FAIL);

  SHORT map[9] = {17, 0, 3, 0, 0, 0, -1, 16, 0};
  ASSERT_EQ(probing_->SetAxesMap(9, map), S_OK);
  double v[9];
  std::fill(std::begin(v), std::end(v), 7.5);
  EXPECT_EQ(probing_->GetPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), S_OK);
  EXPECT_EQ(v[0], 0.0);
  EXPECT_EQ(v[3], 0.0);
}

// The one shared object of every client: a base beyond the variable numbers fails
// each operation of the command block (it used to overflow), and the next good
// base works as before.
TEST_F(FocasTestDouble, ABaseBeyondTheVariableNumbersFailsAndHarmsNothing) {
  ASSERT_EQ(probing_->put_LastOp(0), S_OK);
  Bstr program(u"0"), huge(u"99999999999"), macro(u"500"), persisted(u"700");
  ASSERT_EQ(probing_->SetBaseAddresses(program.get(), huge.get(), huge.get()), S_OK);
  EXPECT_EQ(probing_->Move(1, 2, 3), E_FAIL);
  EXPECT_EQ(probing_->Measure(1, 2, 3), E_FAIL);
  EXPECT_EQ(probing_->ReqPosition(), E_FAIL);
  EXPECT_EQ(probing_->ExitMonitor(), E_FAIL);
  EXPECT_EQ(probing_->SetMoveSpeed(5.0), E_FAIL);
  EXPECT_EQ(probing_->SetRotarySpeed(5.0), E_FAIL);
  double angle = 0.0;
  EXPECT_EQ(probing_->GetRotaryTablePosition(7, &angle), E_FAIL);
  LONG last = -1;
  EXPECT_EQ(probing_->get_LastOp(&last), E_FAIL);
  INT status = 0;
  EXPECT_EQ(probing_->GetStatus(nullptr, &status), E_FAIL);
  for (SHORT number = 0; number < 50; ++number) EXPECT_EQ(Var(number), 0.0) << number;  // nothing wrapped

  ASSERT_EQ(probing_->SetBaseAddresses(program.get(), macro.get(), persisted.get()), S_OK);
  EXPECT_EQ(probing_->Move(1, 2, 3), S_OK);
  EXPECT_EQ(Var(524), 2.0);
}

}  // namespace
}  // namespace kolvane::focas::testing

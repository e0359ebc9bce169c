// The simulated controller's program player: the part of Custom Macro B that the
// hand-over programs use, played on the simulator's variables.
#include "focas/program_player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "focas/simulated_controller.h"

namespace kolvane::focas {
namespace {

using State = ProgramPlayer::State;

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { sim.Reset(); }

  // Loads text and runs it to its end (or a failure), dwells included.
  State Play(std::string_view text) {
    EXPECT_TRUE(player.Load(text)) << player.Error();
    State state = State::kReady;
    for (int turn = 0; turn < 100; ++turn) {
      state = player.Run();
      if (state != State::kDwelling) break;
    }
    return state;
  }
  std::optional<double> Var(int16_t n) const { return sim.Variable(n); }

  SimulatedController sim;
  ProgramPlayer player{sim};
};

TEST_F(PlayerTest, AssignmentsAndArithmetic) {
  sim.SetVariable(501, 0.5);
  sim.SetVariable(502, 1.5);
  const State state = Play(
      "%\r\n"
      "O1000 (TEST)\r\n"
      "#510=0\r\n"
      "#33 = [#501+#502]/2.0 (a local)\r\n"
      "#600 = #33 * 3 - -1\r\n"
      "#601=-#501\r\n"
      "#602 = #999 + 2 (vacant counts 0)\r\n"
      "#603 = COS[60] + SIN[30]\r\n"
      "#[600 + 4] = 7.\r\n"
      "g90 g80 t5 m06 (nothing)\r\n"
      "POPEN\r\n"
      "M30\r\n"
      "#700 = 1 (not reached)\r\n");
  EXPECT_EQ(state, State::kEnded) << player.Error();
  EXPECT_EQ(Var(510), 0.0);
  EXPECT_EQ(Var(600), 4.0);
  EXPECT_EQ(Var(601), -0.5);
  EXPECT_EQ(Var(602), 2.0);
  ASSERT_TRUE(Var(603));
  EXPECT_NEAR(*Var(603), 1.0, 1e-9);
  EXPECT_EQ(Var(604), 7.0);
  EXPECT_EQ(Var(700), std::nullopt);
  EXPECT_EQ(Var(33), std::nullopt);  // #33 was the program's local
}

TEST_F(PlayerTest, LabelsJumpsAndConditions) {
  sim.SetVariable(129, 1.0);
  const State state = Play(
      "#500=0\r\n"
      "N1 #500=#500+1\r\n"
      "IF[#500 LT 3] GOTO 1\r\n"
      "IF[#129 GE 1.] GOTO 8888\r\n"
      "#501=1 (skipped)\r\n"
      "N8888 (REST OF PROGRAM)\r\n"
      "IF[#24 EQ #0]GOTO 20\r\n"
      "#502=1 (skipped: #24 is vacant)\r\n"
      "N20\r\n"
      "IF[#999 EQ 0]GOTO 30\r\n"
      "#503=1 (a vacant value is not 0 for EQ)\r\n"
      "N30 IF[#999 GE 0]GOTO 40\r\n"
      "#504=1 (skipped: vacant counts 0 for GE)\r\n"
      "N40\r\n");
  EXPECT_EQ(state, State::kEnded) << player.Error();
  EXPECT_EQ(Var(500), 3.0);
  EXPECT_EQ(Var(501), std::nullopt);
  EXPECT_EQ(Var(502), std::nullopt);
  EXPECT_EQ(Var(503), 1.0);
  EXPECT_EQ(Var(504), std::nullopt);
}

// A call runs the program with its arguments as locals and returns after M99; a
// call of a macro the player does not hold does nothing.
TEST_F(PlayerTest, MacroCallsWithArguments) {
  const State state = Play(
      "O1\r\n"
      "#1=5\r\n"
      "G65P9004X1.5Y-2Z#1F100.\r\n"
      "G65P9810X1.Y2.Z3.F50.C1.\r\n"
      "#604=#1 (the caller's local)\r\n"
      "M30\r\n"
      "O9004\r\n"
      "#600=#24\r\n#601=#25\r\n#602=#26\r\n#603=#9\r\n"
      "#1=99\r\n"
      "M99\r\n");
  EXPECT_EQ(state, State::kEnded) << player.Error();
  EXPECT_EQ(Var(600), 1.5);
  EXPECT_EQ(Var(601), -2.0);
  EXPECT_EQ(Var(602), 5.0);
  EXPECT_EQ(Var(603), 100.0);
  EXPECT_EQ(Var(604), 5.0);
}

// A dwell gives the host its turn: the player stops after it and goes on from there.
TEST_F(PlayerTest, DwellStopsTheRun) {
  ASSERT_TRUE(player.Load("#500=1\r\nG4P10\r\n#500=2\r\nG04 P100\r\n#500=3\r\n"));
  EXPECT_EQ(player.Run(), State::kDwelling);
  EXPECT_EQ(Var(500), 1.0);
  EXPECT_EQ(player.Run(), State::kDwelling);
  EXPECT_EQ(Var(500), 2.0);
  EXPECT_EQ(player.Run(), State::kEnded);
  EXPECT_EQ(Var(500), 3.0);
  EXPECT_EQ(player.DwellMilliseconds(), 110);
  EXPECT_EQ(player.Run(), State::kEnded);
}

// The resident hand-over macro waits while the code variable is not 0; a vacant or
// 0 code goes on at once.
TEST_F(PlayerTest, ResidentHandOverMacroStopsUntilTheCodeIsTaken) {
  player.SetHandOverMacro(9000, 510);
  ASSERT_TRUE(player.Load("G65P9000\r\n#510=0\r\nG65P9000\r\n#510=4\r\nG65P9000\r\n#600=1\r\n"));
  EXPECT_EQ(player.Run(), State::kWaiting);
  EXPECT_EQ(player.Run(), State::kWaiting);
  EXPECT_EQ(Var(600), std::nullopt);
  sim.SetVariable(510, 0);  // the host has taken the record
  EXPECT_EQ(player.Run(), State::kEnded);
  EXPECT_EQ(Var(600), 1.0);
}

TEST_F(PlayerTest, BlocksItCannotRunFail) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"GOTO 5\r\n", "line 1 (GOTO5): no block N5 in this program"},
      {"G65P9\r\nO9\r\n#500=1\r\n", "program O9 ends without M99"},
      {"N1\r\nGOTO1\r\n", "no dwell or wait in 100000 blocks"},
      {"#0=1\r\n", "line 1 (#0=1): #0 cannot be set"},
      {"#500=[1\r\n", "line 1 (#500=[1): \"]\" expected"},
      {"#500=1/0\r\n", "line 1 (#500=1/0): division by zero"},
      {"IF[#500]GOTO1\r\n", "line 1 (IF[#500]GOTO1): EQ, NE, GT, GE, LT or LE expected"},
      {"G65P1\r\nO1\r\nG65P2\r\nM99\r\nO2\r\nG65P3\r\nM99\r\nO3\r\nG65P4\r\nM99\r\nO4\r\nG65P5\r\nM99\r\nO5\r\nM99\r\n",
       "line 12 (G65P5): macro calls nested deeper than four levels"},
      {"#40000=1\r\n", "line 1 (#40000=1): no variable #40000"},
  };
  for (const Case& c : cases) {
    sim.Reset();
    ProgramPlayer p(sim);
    ASSERT_TRUE(p.Load(c.text));
    EXPECT_EQ(p.Run(), State::kFailed) << c.text;
    EXPECT_EQ(p.Error(), c.error) << c.text;
    EXPECT_EQ(p.Run(), State::kFailed);
  }
  ProgramPlayer twice(sim);
  EXPECT_TRUE(twice.Load("O1\r\nM30\r\n"));
  EXPECT_FALSE(twice.Load("O2\r\nM99\r\nO1\r\nM99\r\n"));
  EXPECT_EQ(twice.Error(), "line 3: program O1 is loaded already");
  ProgramPlayer empty(sim);
  EXPECT_EQ(empty.Run(), State::kFailed);
}

}  // namespace
}  // namespace kolvane::focas

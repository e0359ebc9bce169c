// The simulated controller's program player: the dry run's Custom Macro B control
// played on the simulator's variables, pausing at dwells and at the hand-over macro.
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
      "G90 G80 T5 M06 (nothing)\r\n"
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
  // The control's own messages: the player runs on the dry run's control.
  const Case cases[] = {
      {"GOTO 5\r\n", "line 1: GOTO 5: the main program has no block N5: GOTO 5"},
      {"G65P9\r\nO9\r\n#500=1\r\n",
       "line 3: O9 ends without M99 (its caller never gets control back): #500=1 (in O9 called from line 1)"},
      {"N1\r\nGOTO1\r\n",
       "line 1: step limit: more than 10000000 blocks ran; the program may never end (a loop whose condition stays "
       "true?): N1"},
      {"#0=1\r\n", "line 1: alarm 115 VARIABLE NO. OUT OF RANGE: #0 is not a variable of the simulated control: #0=1"},
      {"#500=[1\r\n", "line 1: expected \"]\" around a bracketed expression at the end of the block: #500=[1"},
      {"#500=1/0\r\n", "line 1: alarm 112 DIVIDED BY ZERO: #500=1/0"},
      {"IF[#500EQ]GOTO1\r\n", "line 1: expected a number, a variable or a bracketed expression at \"]GOTO1\": IF[#500EQ]GOTO1"},
      // Five G65 levels, as on the control; the sixth call raises alarm 77.
      {"G65P1\r\nO1\r\nG65P2\r\nM99\r\nO2\r\nG65P3\r\nM99\r\nO3\r\nG65P4\r\nM99\r\nO4\r\nG65P5\r\nM99\r\nO5\r\n"
       "G65P6\r\nM99\r\nO6\r\nM99\r\n",
       "line 15: alarm 77 TOO MANY SUB,MACRO NESTING (G65 P6): G65P6 (in O5 called from line 12) (in O4 called from "
       "line 9) (in O3 called from line 6) (in O2 called from line 3) (in O1 called from line 1)"},
      {"#40000=1\r\n",
       "line 1: alarm 115 VARIABLE NO. OUT OF RANGE: #40000 is not a variable of the simulated control: #40000=1"},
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
  EXPECT_EQ(twice.Error(), "line 5: program O1 is in the text twice; the first one is used");
  ProgramPlayer empty(sim);
  EXPECT_EQ(empty.Run(), State::kFailed);
}

}  // namespace
}  // namespace kolvane::focas

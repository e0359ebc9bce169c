// The interpreter runs the Custom Macro B subset of Kolvane's programs: variables,
// expressions, jumps, loops, calls and the output port, and it stops with the
// alarm or error that names the line.
#include <gtest/gtest.h>

#include <string>

#include "simulation/interpreter.h"
#include "simulation/program_library.h"
#include "run_program.h"

namespace kolvane::simulation {
namespace {

TEST(Interpreter, ExpressionsFollowTheControlsRules) {
  RunResult r = RunProgram(
      "O100 (EXPRESSIONS)\r\n"
      "POPEN\r\n"
      "#100 = 1 + 2 * 3 - 4 / 2\r\n"          // 5: * and / before + and -
      "#101 = [1 + 2] * 3\r\n"                 // 9
      "#102 = SIN[30] + COS[60] + ABS[-1]\r\n"  // 2, in degrees
      "#103 = ATAN[1]/[-1]\r\n"                // 135: ATAN[a]/[b] from 0 to 360
      "#104 = SQRT[16] + ROUND[1.5] + FIX[-1.7] + FUP[-1.2]\r\n"  // 4 + 2 - 1 - 2
      "#105 = 7 MOD 4 + [5 AND 3] + [4 OR 1]\r\n"  // 3 + 1 + 5
      "#106 = 2\r\n"
      "#[#106 + 105] = 42\r\n"                 // #107 through an index
      "#108 = #0\r\n"
      "#109 = #108 + 1\r\n"                    // vacant reads as 0 in arithmetic
      "IF [#108 EQ #0] THEN #110 = 1\r\n"      // EQ tells vacant from 0
      "IF [#109 EQ #0] THEN #110 = 2\r\n"
      "DPRNT[A#100[20]*B#101[20]*C#102[20]*D#103[30]*E#104[20]*F#105[20]*G#107[20]*H#109[20]*I#110[20]]\r\n"
      "PCLOS\r\n"
      "M30\r\n");
  ASSERT_FALSE(r.stop) << r.stop->Describe();
  EXPECT_EQ(Printed(r), "A  5. B  9. C  2. D 135. E  3. F  9. G 42. H  1. I  1.\n");
}

TEST(Interpreter, JumpsLoopsAndCalls) {
  // A G65 call gets its arguments in its own locals; M98 shares the caller's;
  // WHILE loops nest; IF GOTO jumps forward and back.
  RunResult r = RunProgram(
      "O7000\n"
      "POPEN\n"
      "#1 = 10\n"
      "G65 P7100 A2. X3.5 J4.\n"
      "DPRNT[LOCAL*#1[20]*SUM*#100[22]]\n"
      "M98 P7200 L2\n"
      "DPRNT[SHARED*#1[20]]\n"
      "#2 = 0\n"
      "N10 #2 = #2 + 1\n"
      "IF [#2 LT 3] GOTO 10\n"
      "#3 = 0\n"
      "WHILE [#3 LT 2] DO1\n"
      "#4 = 0\n"
      "WHILE [#4 LT 3] DO2\n"
      "#4 = #4 + 1\n"
      "#5 = #5 + 1\n"
      "END2\n"
      "#3 = #3 + 1\n"
      "END1\n"
      "DPRNT[COUNT*#2[10]*#5[10]]\n"
      "PCLOS\n"
      "M30\n"
      "O7100 (A IS #1, X IS #24, J IS #5)\n"
      "#100 = #1 + #24 + #5\n"
      "#1 = 99\n"
      "M99\n"
      "O7200\n"
      "#1 = #1 + 1\n"
      "M99\n");
  ASSERT_FALSE(r.stop) << r.stop->Describe();
  EXPECT_EQ(Printed(r), "LOCAL  10. SUM   9.50\nSHARED  12.\nCOUNT  3.  6.\n");
  EXPECT_TRUE(r.finished);
  EXPECT_TRUE(r.notes.empty());
}

TEST(Interpreter, TheSimulatedHostAnswersAWaitAtTheFirstDwell) {
  // The loop WaitLocalVariableZero writes: it runs one pass once the host clears #500.
  ControlSetup setup;
  setup.hostClears = {500};
  RunResult r = RunProgram("#500 = 1.0\nN1\nG4P100\nIF[#500 GT 0] GOTO 1\nM30\n", setup);
  ASSERT_FALSE(r.stop) << r.stop->Describe();
  EXPECT_EQ(r.steps, 5u);
  EXPECT_DOUBLE_EQ(r.seconds, 0.1);
}

TEST(Interpreter, StopsNameTheLine) {
  struct Case {
    const char* name;
    const char* program;
    StopKind kind;
    const char* described;
  } cases[] = {
      {"a jump to a missing label", "O1\nPOPEN\nGOTO 9999 (END PROGRAM, UNITS MISMATCH)\nN8888\nM30\n",
       StopKind::kError, "line 3: GOTO 9999: O1 has no block N9999: GOTO 9999 (END PROGRAM, UNITS MISMATCH)"},
      {"a computed jump to a missing label", "#1 = 7\nIF [#1 GT 0] GOTO #1\n", StopKind::kError,
       "line 2: GOTO 7: the main program has no block N7: IF [#1 GT 0] GOTO #1"},
      {"an unknown G code", "O1\nG12 X1.\n", StopKind::kError,
       "line 2: unknown word G12 (not a G code of the simulated control): G12 X1."},
      {"an unknown M code", "O1\nM200\n", StopKind::kError,
       "line 2: unknown word M200 (not an M code of the simulated control): M200"},
      {"an unknown keyword", "O1\nSET #1 = 2\n", StopKind::kError, "line 2: unknown word \"SET\" at \"SET#1=2\": SET #1 = 2"},
      {"a missing macro", "O1\nG65 P1001 Z2.\n", StopKind::kError,
       "line 2: G65 P1001: there is no program O1001 (not in the program text, and not one of the simulated "
       "control's cycles): G65 P1001 Z2."},
      {"a loop without its end", "O1\nWHILE [1 EQ 1] DO1\nM30\n", StopKind::kError,
       "line 2: DO1 without its END1: WHILE [1 EQ 1] DO1"},
      {"a division by zero", "O1\n#1 = 0\n#2 = 1 / #1\n", StopKind::kAlarm, "line 3: alarm 112 DIVIDED BY ZERO: #2 = 1 / #1"},
      {"a program's own alarm", "O1\n#3000 = 5 (TOOL BROKEN)\n", StopKind::kAlarm,
       "line 2: alarm 3005 TOOL BROKEN: #3000 = 5 (TOOL BROKEN)"},
      {"a print with the port closed", "O1\nDPRNT[3*1]\n", StopKind::kError,
       "line 2: DPRNT while the output port is closed (no POPEN before it): the host would never receive this "
       "line: DPRNT[3*1]"},
      {"an unknown variable", "O1\n#1 = #4500\n", StopKind::kAlarm,
       "line 2: alarm 115 VARIABLE NO. OUT OF RANGE: #4500 is not a variable of the simulated control: #1 = #4500"},
      {"a fault inside a called macro", "O1\nG65 P1002 A1.\nM30\nO1002\n#2 = #1 / 0\nM99\n", StopKind::kAlarm,
       "line 5: alarm 112 DIVIDED BY ZERO: #2 = #1 / 0 (in O1002 called from line 2)"},
      {"a subprogram without M99", "O1\nM98 P2\nM30\nO2\nG4 P1\n", StopKind::kError,
       "line 5: O2 ends without M99 (its caller never gets control back): G4 P1 (in O2 called from line 2)"},
      {"a move without a feed", "O1\nG01 X1.\n", StopKind::kAlarm,
       "line 2: alarm 11 FEEDRATE ZERO (no F before this move): G01 X1."},
      {"an axis the machine lacks", "O1\nG00 U1.\n", StopKind::kError,
       "line 2: unknown word U (not an address of the simulated control): G00 U1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunProgram(c.program);
    ASSERT_TRUE(r.stop.has_value());
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.stop->kind, c.kind);
    EXPECT_EQ(r.stop->Describe(), c.described);
  }
}

TEST(Interpreter, HeldProgramsServeCallsTheTextCannot) {
  // O20 is in the text and held: the text's counts. O30 is only held; its fault
  // names its own line, counted from its O line.
  const std::string held = "O20\nPOPEN\nDPRNT[HELD]\nM99\nO30\n#1 = 1\n#2 = #1 / 0\nM99\n";
  ProgramLibrary library("O1\nG65 P20\nG65 P30\nM30\nO20\nPOPEN\nDPRNT[TEXT]\nM99\n", held);
  EXPECT_TRUE(library.problems().empty()) << "a held program is no second copy of the text's";
  Interpreter interpreter(library, PartModel{}, ControlSetup{}, nullptr);
  const RunResult r = interpreter.Run();
  EXPECT_EQ(Printed(r), "TEXT\n");
  ASSERT_TRUE(r.stop.has_value());
  EXPECT_EQ(r.stop->Describe(),
            "line 3 of O30 (a program the control holds): alarm 112 DIVIDED BY ZERO: #2 = #1 / 0 (in O30 called from "
            "line 3)");
}

TEST(Interpreter, InputThatWouldRunAwayIsRefused) {
  // Brackets nested without end, a repeat count past the control's, a starting
  // value the control has no variable for.
  RunResult deep = RunProgram("O1\n#1 = " + std::string(2000, '[') + "1" + std::string(2000, ']') + "\n");
  ASSERT_TRUE(deep.stop.has_value());
  EXPECT_EQ(deep.stop->Describe().substr(0, 90),
            "line 2: alarm 118 PARENTHESIS NESTING ERROR: brackets nested deeper than 5 levels: #1 = [[");
  RunResult repeats = RunProgram("O1\nM98 P2 L100000\nM30\nO2\nM99\n");
  ASSERT_TRUE(repeats.stop.has_value());
  EXPECT_EQ(repeats.stop->Describe(),
            "line 2: L takes the repeat count, a whole number from 1 to 9999: M98 P2 L100000");
  ControlSetup setup;
  setup.variables = {{4500, 1.0}};
  RunResult start = RunProgram("M30\n", setup);
  ASSERT_TRUE(start.stop.has_value());
  EXPECT_EQ(start.stop->Describe(),
            "before the first block: alarm 115 VARIABLE NO. OUT OF RANGE: #4500 is not a variable of the simulated "
            "control");
}

TEST(Interpreter, TheStepLimitStopsAnEndlessLoop) {
  ControlSetup setup;
  setup.stepLimit = 1000;
  setup.variables = {{500, 1.0}};  // and no host to clear it
  RunResult r = RunProgram("O1\nN1\nG4P100\nIF[#500 GT 0] GOTO 1\n", setup);
  ASSERT_TRUE(r.stop.has_value());
  EXPECT_EQ(r.stop->kind, StopKind::kStepLimit);
  EXPECT_EQ(r.steps, 1001u);
  EXPECT_EQ(r.stop->Describe(),
            "line 3: step limit: more than 1000 blocks ran; the program may never end (a loop whose condition stays "
            "true?): G4P100");
}

TEST(Interpreter, MovesKeepTheirModalStateAndOffsets) {
  // G90/G91, arcs in G17 and G18 and a G55 offset, read back through the position
  // and modal variables.
  RunResult r = RunProgram(
      "O1\nPOPEN\n"
      "G90 G00 X0 Y0 Z0\n"
      "G91 G01 X1. F100.\n"               // incremental: to X1
      "G90 G17 G03 X-1. Y0 I-1. J0\n"      // half a circle about the origin, through +Y
      "DPRNT[#5041[13]*#5042[13]*#4001[10]*#4002[20]]\n"
      "G18 G02 X-1. Z0 I1. K0\n"          // a full circle about X0 Z0: the end is the start
      "#5241 = 10.\n"                     // G55's X
      "G55\n"
      "DPRNT[#5041[23]*#5021[23]*#4003[20]*#4014[20]]\n"
      "G03 X-13. Z0 I1. K0\n"             // a centre 1 from the start and 3 from the end
      "PCLOS\nM30\n");
  EXPECT_EQ(Printed(r), "-1.000   .000  3.  17.\n-11.000 - 1.000  90.  55.\n");
  ASSERT_TRUE(r.stop.has_value());
  EXPECT_EQ(r.stop->Describe(),
            "line 11: alarm 20 OVER TOLERANCE OF RADIUS (the centre is 1.00000 from the start and 3.00000 from the "
            "end): G03 X-13. Z0 I1. K0");
}

}  // namespace
}  // namespace kolvane::simulation

namespace kolvane::simulation {
namespace {

TEST(Interpreter, AMoveThatDoesNotProtectTheProbeCollides) {
  // A face at Z0; the stylus (radius 0.1) starts at Z1 and is driven through it.
  PartFeature face;
  face.name = "face";
  face.ApplyErrors({});
  const PartModel part({face}, {});
  ControlSetup setup;
  setup.machine.start = {0, 0, 1};
  setup.machine.stylusRadius = 0.1;
  struct Case {
    const char* program;
    const char* described;
  } cases[] = {
      {"G00 X1. Y0\nG01 Z-1. F50.\n",
       "line 2: collision: the stylus meets \"face\" at X1.0000 Y0.0000 Z0.1000 in a move that does not protect it "
       "(G01): G01 Z-1. F50."},
      // Incremental: half a circle about X1 Z0.5, clockwise seen from +Y, so down
      // from X0 first; the ball meets the face where its centre is 0.1 above it.
      {"G91 G00 Z-0.5\nG18 G02 X2. Z0 I1. K0 F10.\n",
       "line 2: collision: the stylus meets \"face\" at X0.0835 Y0.0000 Z0.1000 in a move that does not protect it "
       "(G02): G18 G02 X2. Z0 I1. K0 F10."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    RunResult r = RunProgram(c.program, setup, part);
    ASSERT_TRUE(r.stop.has_value());
    EXPECT_EQ(r.stop->kind, StopKind::kCollision);
    EXPECT_EQ(r.stop->Describe(), c.described);
    ASSERT_EQ(r.trace.collisions.size(), 1u);
    EXPECT_EQ(r.trace.collisions[0].line, 2u);
  }
}

}  // namespace
}  // namespace kolvane::simulation

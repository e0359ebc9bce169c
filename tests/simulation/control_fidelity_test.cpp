// Where the simulated control follows the documented Custom Macro B rules that a
// generator need not rely on: DPRNT rounds at its last digit with halves away from
// zero; a value used in an address is rounded to what the address takes; DO loops
// nest three levels; a branch never enters a loop from outside; brackets nest five
// levels; G65 takes argument assignment II (I, J, K in sets) beside I.
#include <gtest/gtest.h>

#include <string>

#include "simulation/interpreter.h"
#include "simulation/print_port.h"
#include "simulation/program_library.h"
#include "run_program.h"

namespace kolvane::simulation {
namespace {

// Printed in the compact form, without the padding blanks.
RunResult RunCompact(const std::string& text) {
  ControlSetup setup;
  setup.print = PrintStyle::kCompact;
  return RunProgram(text, setup);
}

TEST(ControlFidelity, PrintedValuesRoundHalvesAwayFromZero) {
  struct Case {
    double value;
    int whole, fraction;
    const char* printed;
  } cases[] = {
      {0.125, 1, 2, ".13"},  {-0.125, 1, 2, "-.13"}, {2.5, 2, 0, "3."},     {-2.5, 2, 0, "-3."},
      {0.5, 1, 0, "1."},     {1.5, 1, 0, "2."},      {0.0625, 1, 3, ".063"}, {1.23449, 1, 3, "1.234"},
      {-0.0004, 1, 3, ".000"},  // rounds to zero: no sign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(PrintPort::FormatNumber(c.value, c.whole, c.fraction, PrintStyle::kCompact), c.printed);
  }
}

TEST(ControlFidelity, ValuesInAddressesAreRoundedToWhatTheAddressTakes) {
  // Each would stop the run if the value were taken unrounded.
  struct Case {
    const char* name;
    const char* program;
    const char* printed;
  } cases[] = {
      {"M#1 with 3.4999999 is M3", "#1 = 3.4999999\nM#1\nPOPEN\nDPRNT[OK]\nM30\n", "OK\n"},
      {"S#1 with 1000.5 is S1001", "#1 = 1000.5\nS#1\nPOPEN\nDPRNT[#4119[50]]\nM30\n", "1001.\n"},
      {"GOTO#1 with 1.00000001 is GOTO 1", "#1 = 1.00000001\nGOTO#1\nM30\nN1 POPEN\nDPRNT[OK]\nM30\n", "OK\n"},
      {"G65P#1 with 9.9999999 calls O10", "#1 = 9.9999999\nG65 P#1\nM30\nO10\nPOPEN\nDPRNT[OK]\nM99\n", "OK\n"},
      // A move to X#1 goes to the least input increment (0.0001 in), no finer.
      {"X#1 with 1.23456 moves to X1.2346", "#1 = 1.23456\nG01 X#1 F100.\nPOPEN\nDPRNT[#5041[16]]\nM30\n",
       "1.234600\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunCompact(c.program);
    ASSERT_FALSE(r.stop) << r.stop->Describe();
    EXPECT_EQ(Printed(r), c.printed);
  }
}

TEST(ControlFidelity, TheControlsLimitsRaiseItsAlarms) {
  struct Case {
    const char* name;
    std::string program;
    int alarm;  // 0: runs to its end
  } cases[] = {
      {"three nested DO levels", "WHILE[1 EQ 1]DO1\nWHILE[1 EQ 1]DO2\nWHILE[1 EQ 1]DO3\nM30\nEND3\nEND2\nEND1\n", 0},
      {"a fourth nested DO level",
       "WHILE[1 EQ 1]DO1\nWHILE[1 EQ 1]DO2\nWHILE[1 EQ 1]DO3\nWHILE[1 EQ 1]DO1\nM30\nEND1\nEND3\nEND2\nEND1\n", 126},
      {"a GOTO into a loop", "#1 = 0\nGOTO 5\nWHILE[#1 LT 2]DO1\nN5 #1 = #1 + 1\nEND1\nM30\n", 128},
      {"a GOTO out of a loop", "#1 = 0\nWHILE[1 EQ 1]DO1\nGOTO 5\nEND1\nN5 M30\n", 0},
      {"a GOTO within a loop", "#1 = 0\nWHILE[#1 LT 2]DO1\nGOTO 5\nN5 #1 = #1 + 1\nEND1\nM30\n", 0},
      {"five nested brackets", "#1 = [[[[[1]]]]]\nM30\n", 0},
      {"six nested brackets", "#1 = [[[[[[1]]]]]]\nM30\n", 118},
      {"six with a function's", "#1 = SIN[[[[[1]]]]] + ABS[[[[[[1]]]]]]\nM30\n", 118},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunCompact(c.program);
    if (c.alarm == 0) {
      EXPECT_TRUE(r.finished) << (r.stop ? r.stop->Describe() : "");
    } else {
      ASSERT_TRUE(r.stop.has_value());
      EXPECT_EQ(r.stop->kind, StopKind::kAlarm);
      EXPECT_EQ(r.stop->alarm, c.alarm) << r.stop->Describe();
    }
  }
}

TEST(ControlFidelity, ArgumentAssignmentTwoTakesIJKInSets) {
  // (A vacant variable prints as 0, which the compact form writes ".".)
  const std::string macro =
      "M30\nO10\nPOPEN\nDPRNT[#1[10]*#2[10]*#3[10]*#4[10]*#5[10]*#6[10]*#7[10]*#8[10]*#9[10]*#10[10]*#33[10]]\nM99\n";
  struct Case {
    const char* name;
    std::string call;
    const char* printed;
  } cases[] = {
      // A B C, then I J K sets: the n-th I is #(4 + 3(n - 1)).
      {"two sets", "G65 P10 A1. B2. C3. I4. J5. K6. I7. J8. K9. I1.\n", "1. 2. 3. 4. 5. 6. 7. 8. 9. 1. .\n"},
      // D is #7 in assignment I, the second I in II: the later one counts.
      {"the later of D and the second I", "G65 P10 I4. I5. D6.\n", ". . . 4. . . 6. . . . .\n"},
      {"the tenth set reaches #33", "G65 P10 K1. K1. K1. K1. K1. K1. K1. K1. K1. K9.\n",
       ". . . . . 1. . . 1. . 9.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunCompact(c.call + macro);
    ASSERT_FALSE(r.stop) << r.stop->Describe();
    EXPECT_EQ(Printed(r), c.printed);
  }
  RunResult eleven = RunCompact("G65 P10 I1. I1. I1. I1. I1. I1. I1. I1. I1. I1. I1.\n" + macro);
  ASSERT_TRUE(eleven.stop.has_value());
  EXPECT_NE(eleven.stop->Describe().find("more than ten times"), std::string::npos);
}

}  // namespace
}  // namespace kolvane::simulation

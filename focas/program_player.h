// ProgramPlayer: the simulated controller running a part program, as much of Custom
// Macro B as the record hand-over programs of the FANUC Ethernet dialect use, on the
// macro variables of a SimulatedController. A test generates a program, plays it here
// and takes the records out of the variables over FOCAS as the host would.
//
// What the player understands:
//   - blocks, one a line (CR LF or LF); blanks are ignored, "(...)" is a comment, a
//     line of "%" is the tape mark; letters may be of either case;
//   - "O<n>" begins program n; the first program of the first text loaded is the
//     main program, whether or not it begins with an O number;
//   - "N<n>" labels a block; "GOTO <n>" and "IF[<a> <op> <b>] GOTO <n>" (op EQ, NE,
//     GT, GE, LT, LE) jump to the label within the running program;
//   - "#<n> = <expression>": numbers, #<n> and #[<expression>], + - * /, [ ], SIN
//     and COS (degrees). A vacant variable (#0, or one never set) counts 0 in
//     arithmetic and in GT, GE, LT, LE, and equals only a vacant one in EQ and NE;
//   - "G65 P<n>" with arguments (A to #1 ... Z to #26, the standard assignment)
//     calls program n, up to four levels deep, and "M99" returns. A call of a
//     program the player does not hold is the call of a resident probing macro,
//     which is not simulated and does nothing, except the hand-over macro (see
//     SetHandOverMacro);
//   - "G4"/"G04" dwells: the player stops after the block and the host has its turn;
//   - "M30" and "M02" end the program, as does the end of the main program;
//   - every other block (G, M, T, S, F ... words) does nothing.
// Variables #1 to #33 are the local variables of each call level; the others are the
// controller's.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "focas/simulated_controller.h"
#include "platform/export.h"

namespace kolvane::focas {

class KOLVANE_EXPORT ProgramPlayer {
 public:
  enum class State {
    kReady,     // loaded, not yet run
    kDwelling,  // stopped after a dwell; Run goes on
    kWaiting,   // the hand-over macro waits for the host; Run asks again
    kEnded,     // the program has ended
    kFailed,    // a block the player cannot run; see Error()
  };

  explicit ProgramPlayer(SimulatedController& controller) : controller_(controller) {}

  // Adds the programs of text (one, or several "O<n>" programs such as the support
  // macros at its end, or resident macros). False, with Error() set and nothing
  // added, when a program number repeats.
  bool Load(std::string_view text);

  // A resident hand-over macro that no loaded text defines: "G65 P<number>" waits,
  // block by block, while controller variable `variable` holds a value other than 0
  // (the host has not yet taken the record), and then goes on.
  void SetHandOverMacro(int number, int variable);

  // Runs from where it stopped until a dwell, a wait for the host, the end of the
  // program or a failure, and returns which. A run of 100000 blocks without a dwell
  // or wait fails (an endless loop).
  State Run();

  State state() const { return state_; }
  const std::string& Error() const { return error_; }
  // Blocks run and milliseconds dwelt so far.
  int64_t Blocks() const { return blocks_; }
  int64_t DwellMilliseconds() const { return dwell_ms_; }

 private:
  using Value = std::optional<double>;  // nullopt: vacant
  static constexpr int kLocalVariables = 33;
  static constexpr size_t kMostCallLevels = 4;

  struct Program {
    int number;  // -1 for a main program without an O number
    std::vector<std::string> blocks;  // upper case, without blanks and comments
    std::vector<int> lines;           // the text's line number of each block
    std::map<int, size_t> labels;     // N number to block index
  };
  struct Frame {
    size_t program;
    size_t block;
    std::array<Value, kLocalVariables + 1> locals{};  // #1 to #33 (index 0 unused)
  };
  enum class Step { kNext, kJumped, kCalled, kReturned, kDwell, kWait, kEnd, kFail };

  Step Execute(const std::string& block);
  Step Fail(std::string what);
  const Program* FindProgram(int number, size_t* index) const;

  // Expression parsing over the block at cursor_; each fails through error_.
  bool Expression(Value* out);
  bool Term(Value* out);
  bool Factor(Value* out);
  bool Number(double* out);
  bool VariableNumber(int* out);
  bool Condition(bool* out);
  bool Accept(std::string_view word);
  bool AtEnd() const { return cursor_ >= text_.size(); }

  Value Read(int number);
  bool Write(int number, Value value);

  SimulatedController& controller_;
  std::vector<Program> programs_;
  std::vector<Frame> frames_;
  std::optional<std::pair<int, int>> hand_over_;  // macro number, variable
  State state_ = State::kReady;
  std::string error_;
  int64_t blocks_ = 0;
  int64_t dwell_ms_ = 0;
  std::string_view text_;  // the block being run
  size_t cursor_ = 0;
};

}  // namespace kolvane::focas

// ProgramPlayer: the simulated controller running a part program on its macro
// variables. A test generates a program, plays it here and takes the records out of
// the variables over FOCAS as the host would.
//
// The player is the dry run's Custom Macro B control (simulation/interpreter.h)
// over the SimulatedController's variables: every variable but the locals #1 to #33
// of each call is the controller's, so what the program writes the host reads over
// FOCAS, and what the host writes the program reads. What the player adds:
//   - the program stops at every dwell (G04) and the host has its turn; Run goes on;
//   - a call of a program the player does not hold is the call of a resident probing
//     macro, which is not simulated and does nothing, except the hand-over macro
//     (see SetHandOverMacro);
//   - G and M codes that the control does not know do nothing (the machine's own).
// The rest (expressions, jumps, loops, calls and their nesting, alarms, the words a
// block may hold) is the control's, and a block it refuses fails the run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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
    kFailed,    // a block the control refuses; see Error()
  };

  explicit ProgramPlayer(SimulatedController& controller);
  ~ProgramPlayer();
  ProgramPlayer(const ProgramPlayer&) = delete;
  ProgramPlayer& operator=(const ProgramPlayer&) = delete;

  // Adds the programs of text (one, or several "O<n>" programs such as the support
  // macros at its end, or resident macros); the first program of the first text is
  // the main one. False, with Error() set and nothing added, when a program number
  // repeats, or once the program runs.
  bool Load(std::string_view text);

  // A resident hand-over macro that no loaded text defines: "G65 P<number>" waits,
  // block by block, while controller variable `variable` holds a value other than 0
  // (the host has not yet taken the record), and then goes on.
  void SetHandOverMacro(int number, int variable);

  // Runs from where it stopped until a dwell, a wait for the host, the end of the
  // program or a failure, and returns which.
  State Run();

  State state() const { return state_; }
  const std::string& Error() const { return error_; }
  // Blocks run and milliseconds dwelt so far.
  int64_t Blocks() const { return blocks_; }
  int64_t DwellMilliseconds() const { return dwell_ms_; }

 private:
  struct Held;
  class Control;

  SimulatedController& controller_;
  std::string text_;  // the texts loaded
  std::optional<std::pair<int, int>> hand_over_;  // macro number, variable
  std::unique_ptr<Control> control_;
  State state_ = State::kReady;
  std::string error_;
  int64_t blocks_ = 0;
  int64_t dwell_ms_ = 0;
};

}  // namespace kolvane::focas

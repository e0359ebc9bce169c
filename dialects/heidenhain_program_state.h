// HeidenhainProgramState: the text that the operations of one Heidenhain program
// keep between calls, once per process and shared by every CHeidenhain object.
// ProgramHeader fixes the NC name, ProgramName prepares the side files and the
// start-up block, AlignmentID, ProbeRadiusID and PromptTraceField add pending
// texts, and the next Comment emits everything pending; ProgramNumber drops it.
//
// Every access holds the state's lock, so that controllers on different threads
// never see half of an update; two controllers that generate programs at the same
// time still share (and overwrite) one program's text.
#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace kolvane::dialects {

struct HeidenhainProgramText {
  std::u16string ncName;          // NC program name without its extension
  std::u16string hostName;        // the host's program name
  std::u16string headerName;      // "HDR_" + ncName
  std::u16string sideFileText;    // pending side-file lines; the format file is open while not empty
  std::u16string headerCallText;  // pending start-up block
  std::u16string alignmentText;   // pending alignment-report block
  std::u16string traceText;       // pending trace-field blocks
};

class HeidenhainProgramState {
 public:
  // The process's one state.
  static HeidenhainProgramState& Shared();

  // Runs update(text) under the lock and returns what it returns.
  template <class Update>
  decltype(auto) With(Update&& update) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::forward<Update>(update)(text_);
  }
  HeidenhainProgramText Snapshot() {
    return With([](const HeidenhainProgramText& text) { return text; });
  }
  // Empties every field (a new process's state; for tests).
  void Reset() {
    With([](HeidenhainProgramText& text) { text = {}; });
  }

 private:
  std::mutex mutex_;
  HeidenhainProgramText text_;
};

}  // namespace kolvane::dialects

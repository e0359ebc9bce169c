// Assembles the part program of a measurement plan from the texts that a machine's
// controller generates, as a host does: header and name, the program start, load
// and enable-probe texts, every step of the plan, then the execute-end,
// end-of-program and program-finish texts. The writer talks to the controller only
// through the interfaces of the type library.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/interfaces.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "tools/kolvane/plan.h"

namespace kolvane::tools {

class ProgramWriter {
 public:
  // controller: the IDefaults of a Generic object with an attached machine. Throws
  // Failure when it does not offer IGenerate and IGenerate2.
  explicit ProgramWriter(IDefaults* controller);

  // Takes each finished block of the program as it is made.
  using Output = std::function<void(std::u16string_view block)>;

  // The program, block by block into out. Every piece is passed through
  // UpdateLineTerminator; a piece that does not end in a line break
  // (PromptTraceField, a template without a line end) first gets CR LF, so that
  // every block stands on its own line. A failing operation throws Failure naming
  // the operation and the step.
  void Write(const Plan& plan, const Output& out);
  // The whole program as one text. stepStarts, when given, receives where each
  // step's text begins in the program (offsets), and last where the texts after the
  // steps begin.
  std::u16string Write(const Plan& plan, std::vector<size_t>* stepStarts = nullptr);

  // The same in parts, for a plan read step by step: the head (the plan's number,
  // name and comment) and the start texts, each step (number counts from 1), then
  // the end texts.
  void WriteStart(const Plan& head, const Output& out);
  void WriteStep(const Step& step, size_t number, const Output& out);
  void WriteEnd(const Output& out);

 private:
  // Hands text on to out as a finished block; text is the generation's answer.
  void Append(platform::Bstr& text, const Output& out);

  std::u16string scratch_;  // a piece that needs its line end
  platform::ComPtr<IDefaults> defaults_;
  platform::ComPtr<IGenerate> generate_;
  platform::ComPtr<IGenerate2> generate2_;
};

}  // namespace kolvane::tools

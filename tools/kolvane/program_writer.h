// Assembles the part program of a measurement plan from the texts that a machine's
// controller generates, as a host does: header and name, the program start, load
// and enable-probe texts, every step of the plan, then the execute-end,
// end-of-program and program-finish texts. The writer talks to the controller only
// through the interfaces of the type library.
#pragma once

#include <string>
#include <vector>

#include "contract/interfaces.h"
#include "platform/com_object.h"
#include "tools/kolvane/plan.h"

namespace kolvane::tools {

class ProgramWriter {
 public:
  // controller: the IDefaults of a Generic object with an attached machine. Throws
  // Failure when it does not offer IGenerate and IGenerate2.
  explicit ProgramWriter(IDefaults* controller);

  // The whole program. Every piece is passed through UpdateLineTerminator; a piece
  // that does not end in a line break (PromptTraceField, a template without a line
  // end) first gets CR LF, so that every block stands on its own line. A failing
  // operation throws Failure naming the operation and the step. stepStarts, when
  // given, receives where each step's text begins in the program (offsets), and
  // last where the texts after the steps begin.
  std::u16string Write(const Plan& plan, std::vector<size_t>* stepStarts = nullptr);

 private:
  void Append(std::u16string& program, std::u16string_view piece);
  void WriteStep(std::u16string& program, const Step& step, const std::string& where);

  platform::ComPtr<IDefaults> defaults_;
  platform::ComPtr<IGenerate> generate_;
  platform::ComPtr<IGenerate2> generate2_;
};

}  // namespace kolvane::tools

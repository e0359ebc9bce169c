#include "dialects/heidenhain_program_state.h"

namespace kolvane::dialects {

HeidenhainProgramState& HeidenhainProgramState::Shared() {
  static HeidenhainProgramState state;
  return state;
}

}  // namespace kolvane::dialects

// Reads one line of a part program into a Block. Comments "(...)" are taken out
// (their text kept for #3000 messages) and blanks outside them are ignored, as the
// control ignores them; a leading "/" (block delete, switched off) is skipped.
// What the line cannot be read as becomes a kInvalid block naming the fault, so
// that the fault stops the run only when the block is reached, as on the control.
#pragma once

#include <cstddef>
#include <string_view>

#include "simulation/block.h"

namespace kolvane::simulation {

class BlockParser {
 public:
  static Block Parse(std::string_view line, size_t lineNumber);
};

}  // namespace kolvane::simulation

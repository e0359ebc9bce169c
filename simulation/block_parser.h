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

// What loading a program needs of a line before it runs: whether it starts a
// program, its label and the loop it opens or closes. A line that Parse would find
// faulty may outline as anything; its fault shows when it runs.
struct BlockOutline {
  bool content = false;  // more than a blank line, a comment or "%"
  int program = -1;      // the O number of a program start, else -1
  int label = -1;        // the N number, else -1
  int loop = 0;          // m of WHILE [...] DOm (positive) or ENDm (negative), else 0
};

class BlockParser {
 public:
  static Block Parse(std::string_view line, size_t lineNumber);
  static BlockOutline Outline(std::string_view line);
};

}  // namespace kolvane::simulation

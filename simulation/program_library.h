// The programs of a part-program text, parsed once: the main program (the blocks
// before the second "O" line, or the whole text) and every further program "O1234"
// in it, which G65 and M98 call. Each program knows its labels (N numbers) and the
// WHILE/END pairs of its loops.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "simulation/block.h"

namespace kolvane::simulation {

struct Program {
  int number = 0;    // the O number; 0 for a main program without one
  size_t line = 0;   // line of its "O" block (or of its first block)
  std::vector<Block> blocks;
  std::unordered_map<int, std::vector<size_t>> labels;  // N number -> block indices, ascending
  std::vector<std::pair<size_t, size_t>> loops;  // the WHILE and END block indices of each loop
  bool resident = false;  // held by the control, not in the program text; its lines count from its O line

  // The block that GOTO n reaches from the block at `from`: the first block with
  // label n after it, else the first from the start, as the control searches; -1
  // when there is none.
  long FindLabel(int label, size_t from) const;
};

class ProgramLibrary {
 public:
  // Lines end with CR, LF or CR LF. A WHILE without its END (or an END without its
  // WHILE) becomes an invalid block; a program number given twice keeps the first
  // program and notes the second in problems(). resident holds the programs that
  // the control keeps in its memory (the machine's support macros): a call finds
  // them when the text has no program of that number.
  explicit ProgramLibrary(std::string_view text, std::string_view resident = {});

  const Program& main() const { return programs_.front(); }
  // The program O`number` other than the main program; null when the text has none.
  const Program* Find(int number) const;
  const std::vector<Program>& programs() const { return programs_; }
  // Faults found while loading that do not stop a run by themselves, each naming
  // its line.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  void Load(std::string_view text, bool resident);
  void Close(Program& program);

  std::vector<Program> programs_;
  std::unordered_map<int, size_t> byNumber_;
  std::vector<std::string> problems_;
};

}  // namespace kolvane::simulation

// The programs of a part-program text: the main program (the blocks before the
// second "O" line, or the whole text) and every further program "O1234" in it,
// which G65 and M98 call, and the programs the control holds in its memory. Each
// program knows where its blocks stand in the text, its labels (N numbers) and the
// WHILE/END pairs of its loops. The text is read through once when it is loaded;
// a block is parsed when it runs, and the blocks parsed last are kept, so that a
// loop does not parse its blocks again and a long program does not hold every block
// at once: the memory a program takes is its text and a few words a line.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "simulation/block.h"

namespace kolvane::simulation {

struct Program {
  int number = 0;         // the O number; 0 for a main program without one
  size_t line = 0;        // line of its "O" block (or of its first block)
  size_t firstLine = 0;   // line of its first block; block i stands on line firstLine + i
  size_t text = 0;        // which text it is in (0 the program text, 1 the held programs)
  std::vector<std::pair<size_t, size_t>> spans;  // each block's line: start and end in its text
  std::unordered_map<int, std::vector<size_t>> labels;  // N number -> block indices, ascending
  std::vector<std::pair<size_t, size_t>> loops;  // the WHILE and END block indices of each loop
  std::unordered_map<size_t, size_t> partners;   // WHILE -> END and END -> WHILE
  struct Fault {
    std::string problem;
    int alarm = 0;
  };
  std::unordered_map<size_t, Fault> faults;  // blocks the loop pairing found wrong
  bool resident = false;  // held by the control, not in the program text; its lines count from its O line

  size_t size() const { return spans.size(); }
  size_t LineOf(size_t block) const { return firstLine + block; }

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
  // them when the text has no program of that number. The library keeps both texts
  // (move a long one in).
  explicit ProgramLibrary(std::string text, std::string resident = {});

  const Program& main() const { return programs_.front(); }
  // The program O`number` other than the main program; null when the text has none.
  const Program* Find(int number) const;
  const std::vector<Program>& programs() const { return programs_; }
  // Faults found while loading that do not stop a run by themselves, each naming
  // its line.
  const std::vector<std::string>& problems() const { return problems_; }

  // Block `index` of program, parsed. The reference stays good until the next
  // call; one library serves one interpreter at a time.
  const Block& BlockAt(const Program& program, size_t index) const;

 private:
  void Load(size_t which, bool resident);
  void Close(Program& program, const std::vector<std::pair<size_t, int>>& whileEnds);
  Block Parse(const Program& program, size_t index) const;

  std::array<std::string, 2> texts_;
  std::vector<Program> programs_;
  std::unordered_map<int, size_t> byNumber_;
  std::vector<std::string> problems_;

  // The blocks parsed last, by block index (a direct-mapped cache).
  struct Cached {
    const Program* program = nullptr;
    size_t index = 0;
    Block block;
  };
  static constexpr size_t kCached = 1024;
  mutable std::unique_ptr<std::array<Cached, kCached>> cache_ = std::make_unique<std::array<Cached, kCached>>();
};

}  // namespace kolvane::simulation

#include "simulation/program_library.h"

#include <algorithm>

#include "simulation/block_parser.h"
#include "simulation/expression.h"

namespace kolvane::simulation {

namespace {
constexpr size_t kLoopLevels = 3;
}  // namespace

long Program::FindLabel(int label, size_t from) const {
  auto it = labels.find(label);
  if (it == labels.end()) return -1;
  const std::vector<size_t>& at = it->second;
  auto next = std::upper_bound(at.begin(), at.end(), from);
  return static_cast<long>(next != at.end() ? *next : at.front());
}

ProgramLibrary::ProgramLibrary(std::string_view text, std::string_view resident) {
  programs_.push_back(Program{});
  Load(text, false);
  if (!resident.empty()) {
    // The held programs: each starts at its O line; the text's own come first.
    programs_.push_back(Program{});
    programs_.back().resident = true;
    Load(resident, true);
    if (programs_.back().number == 0 && programs_.back().blocks.empty()) programs_.pop_back();
  }
  for (size_t i = 1; i < programs_.size(); ++i) {
    if (byNumber_.emplace(programs_[i].number, i).second && programs_[i].number != programs_[0].number) continue;
    if (programs_[i].resident) continue;  // the text's program takes the place of the one the control holds
    problems_.push_back("line " + std::to_string(programs_[i].line) + ": program O" +
                        std::to_string(programs_[i].number) + " is in the text twice; the first one is used");
  }
}

void ProgramLibrary::Load(std::string_view text, bool resident) {
  size_t lineNumber = 0, at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    ++lineNumber;
    Block block = BlockParser::Parse(text.substr(at, end - at), lineNumber);
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;

    if (block.kind == BlockKind::kProgramStart) {
      if (resident) lineNumber = block.line = 1;  // a held program's lines count from its O line
      Program& current = programs_.back();
      // The first O line names the main program when nothing ran before it.
      bool mainWithoutBlocks = (programs_.size() == 1 || resident) && current.number == 0 &&
                               std::all_of(current.blocks.begin(), current.blocks.end(),
                                           [](const Block& b) { return b.kind == BlockKind::kEmpty && b.label < 0; });
      if (mainWithoutBlocks) {
        current.number = block.program;
        current.line = block.line;
        current.blocks.clear();
        continue;
      }
      Close(current);
      programs_.push_back(Program{block.program, block.line, {}, {}, {}, resident});
      continue;
    }
    if (programs_.back().blocks.empty() && programs_.back().line == 0) programs_.back().line = block.line;
    programs_.back().blocks.push_back(std::move(block));
  }
  Close(programs_.back());
}

const Program* ProgramLibrary::Find(int number) const {
  auto it = byNumber_.find(number);
  return it == byNumber_.end() ? nullptr : &programs_[it->second];
}

void ProgramLibrary::Close(Program& program) {
  std::vector<size_t> open;  // indices of the WHILE blocks not yet ended
  for (size_t i = 0; i < program.blocks.size(); ++i) {
    Block& b = program.blocks[i];
    if (b.label >= 0) program.labels[b.label].push_back(i);
    if (b.kind == BlockKind::kWhile) {
      // The control nests DO loops three levels deep; the fourth is its alarm.
      if (open.size() >= kLoopLevels) {
        b.kind = BlockKind::kInvalid;
        b.alarm = kAlarmLoopNumber;
        b.problem = "ILLEGAL LOOP NUMBER: DO" + std::to_string(b.loop) + " would be the fourth level of nested loops (" +
                    std::to_string(kLoopLevels) + " at most)";
      }
      open.push_back(i);
    } else if (b.kind == BlockKind::kEnd) {
      // END m closes the innermost open DO m.
      auto it = std::find_if(open.rbegin(), open.rend(), [&](size_t w) { return program.blocks[w].loop == b.loop; });
      if (it == open.rend()) {
        b.kind = BlockKind::kInvalid;
        b.problem = "END" + std::to_string(b.loop) + " without a WHILE [...] DO" + std::to_string(b.loop);
        continue;
      }
      size_t w = *it;
      auto first = std::next(it).base();  // w's place in open
      for (auto inner = std::next(first); inner != open.end(); ++inner) {
        Block& crossed = program.blocks[*inner];  // a loop that END m leaves open
        crossed.kind = BlockKind::kInvalid;
        crossed.problem = "DO" + std::to_string(crossed.loop) + " is not ended before END" + std::to_string(b.loop);
      }
      open.erase(first, open.end());
      program.blocks[w].partner = i;
      b.partner = w;
      program.loops.push_back({w, i});
    }
  }
  for (size_t w : open) {
    Block& b = program.blocks[w];
    b.kind = BlockKind::kInvalid;
    b.problem = "DO" + std::to_string(b.loop) + " without its END" + std::to_string(b.loop);
  }
}

}  // namespace kolvane::simulation

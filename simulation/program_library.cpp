#include "simulation/program_library.h"

#include <algorithm>
#include <utility>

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

ProgramLibrary::ProgramLibrary(std::string text, std::string resident) {
  texts_[0] = std::move(text);
  texts_[1] = std::move(resident);
  programs_.push_back(Program{});
  Load(0, false);
  if (!texts_[1].empty()) {
    // The held programs: each starts at its O line; the text's own come first.
    programs_.push_back(Program{});
    programs_.back().resident = true;
    programs_.back().text = 1;
    Load(1, true);
    if (programs_.back().number == 0 && programs_.back().spans.empty()) programs_.pop_back();
  }
  for (size_t i = 1; i < programs_.size(); ++i) {
    if (byNumber_.emplace(programs_[i].number, i).second && programs_[i].number != programs_[0].number) continue;
    if (programs_[i].resident) continue;  // the text's program takes the place of the one the control holds
    problems_.push_back("line " + std::to_string(programs_[i].line) + ": program O" +
                        std::to_string(programs_[i].number) + " is in the text twice; the first one is used");
  }
}

void ProgramLibrary::Load(size_t which, bool resident) {
  const std::string_view text = texts_[which];
  size_t lineNumber = 0, at = 0;
  bool content = false;  // the current program has a block that does something or a label
  std::vector<std::pair<size_t, int>> whileEnds;  // the current program's WHILE (+m) and END (-m) blocks
  while (at < text.size()) {
    size_t end = at;  // (find_first_of would search its set once for every character)
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    ++lineNumber;
    const size_t start = at;
    const BlockOutline block = BlockParser::Outline(text.substr(start, end - start));
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;

    Program& current = programs_.back();
    if (block.program >= 0) {
      if (resident) lineNumber = 1;  // a held program's lines count from its O line
      // The first O line names the main program when nothing ran before it.
      const bool mainWithoutBlocks = (programs_.size() == 1 || resident) && current.number == 0 && !content;
      if (mainWithoutBlocks) {
        current.number = block.program;
        current.line = lineNumber;
        current.spans.clear();
        current.firstLine = lineNumber + 1;
        continue;
      }
      Close(current, whileEnds);
      whileEnds.clear();
      content = false;
      programs_.push_back(Program{block.program, lineNumber, lineNumber + 1, which, {}, {}, {}, {}, {}, resident});
      continue;
    }
    if (current.spans.empty()) {
      current.firstLine = lineNumber;
      if (current.line == 0) current.line = lineNumber;
    }
    const size_t index = current.spans.size();
    current.spans.push_back({start, end});
    content = content || block.content;
    if (block.label >= 0) current.labels[block.label].push_back(index);
    if (block.loop != 0) whileEnds.push_back({index, block.loop});
  }
  Close(programs_.back(), whileEnds);
}

const Program* ProgramLibrary::Find(int number) const {
  auto it = byNumber_.find(number);
  return it == byNumber_.end() ? nullptr : &programs_[it->second];
}

void ProgramLibrary::Close(Program& program, const std::vector<std::pair<size_t, int>>& whileEnds) {
  std::vector<std::pair<size_t, int>> open;  // the WHILE blocks not yet ended, and their m
  for (const auto& [i, signedLoop] : whileEnds) {
    if (signedLoop > 0) {
      // The control nests DO loops three levels deep; the fourth is its alarm.
      if (open.size() >= kLoopLevels)
        program.faults[i] = {"ILLEGAL LOOP NUMBER: DO" + std::to_string(signedLoop) +
                                 " would be the fourth level of nested loops (" + std::to_string(kLoopLevels) +
                                 " at most)",
                             kAlarmLoopNumber};
      open.push_back({i, signedLoop});
      continue;
    }
    const int loop = -signedLoop;
    // END m closes the innermost open DO m.
    auto it = std::find_if(open.rbegin(), open.rend(), [&](const auto& w) { return w.second == loop; });
    if (it == open.rend()) {
      program.faults[i] = {"END" + std::to_string(loop) + " without a WHILE [...] DO" + std::to_string(loop), 0};
      continue;
    }
    const size_t w = it->first;
    auto first = std::next(it).base();  // w's place in open
    for (auto inner = std::next(first); inner != open.end(); ++inner)  // a loop that END m leaves open
      program.faults[inner->first] = {"DO" + std::to_string(inner->second) + " is not ended before END" +
                                          std::to_string(loop),
                                      0};
    open.erase(first, open.end());
    program.partners[w] = i;
    program.partners[i] = w;
    program.loops.push_back({w, i});
  }
  for (const auto& [w, loop] : open)
    program.faults[w] = {"DO" + std::to_string(loop) + " without its END" + std::to_string(loop), 0};
}

Block ProgramLibrary::Parse(const Program& program, size_t index) const {
  const auto [start, end] = program.spans[index];
  Block block = BlockParser::Parse(std::string_view(texts_[program.text]).substr(start, end - start),
                                   program.LineOf(index));
  if (auto partner = program.partners.find(index); partner != program.partners.end()) block.partner = partner->second;
  if (auto fault = program.faults.find(index); fault != program.faults.end()) {
    block.kind = BlockKind::kInvalid;
    block.problem = fault->second.problem;
    block.alarm = fault->second.alarm;
  }
  return block;
}

const Block& ProgramLibrary::BlockAt(const Program& program, size_t index) const {
  Cached& slot = (*cache_)[index % kCached];
  if (slot.program != &program || slot.index != index) {
    slot.block = Parse(program, index);
    slot.program = &program;
    slot.index = index;
  }
  return slot.block;
}

}  // namespace kolvane::simulation

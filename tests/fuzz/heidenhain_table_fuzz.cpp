// Fuzz target for the Heidenhain table editors: any bytes, taken as a damaged tool,
// datum/preset or exchange table, are edited without reading past a buffer, and
// whatever an editor hands back for sending is a whole table: the exchange and
// point tables keep every line and line end (only the edited lines differ), the
// tool table is the five lines of a one-tool update.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "interactive/heidenhain_table_edits.h"

namespace {

using namespace kolvane::interactive;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Lines with their ends ("\n" after anything): the last line may have no end.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

// A line ends in "\r\n" or "\n"; a "\r" elsewhere is part of its text.
std::string_view Content(std::string_view line) {
  if (line.ends_with("\r\n")) return line.substr(0, line.size() - 2);
  if (line.ends_with('\n')) return line.substr(0, line.size() - 1);
  return line;
}

std::string_view End(std::string_view line) { return line.substr(Content(line).size()); }

// Same lines and line ends; at most maxChanged line contents differ.
void CheckSameShape(std::string_view before, std::string_view after, size_t maxChanged) {
  const auto a = Lines(before), b = Lines(after);
  Check(a.size() == b.size());
  size_t changed = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    Check(End(a[i]) == End(b[i]));
    if (Content(a[i]) != Content(b[i])) ++changed;
  }
  Check(changed <= maxChanged);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t tool = data[0] % 8;
  const int32_t rowA = data[1] % 8, rowB = data[2] % 8;
  const int32_t index = data[3] % 12;  // 10 and 11 are out of range
  const std::string_view table(reinterpret_cast<const char*>(data + 4), size - 4);
  const double corrections[] = {0.0, 0.25, -1.5, 123456.0};
  const double d = corrections[data[0] / 64];

  if (auto sent = EditToolTable(table, {tool, d, -d, {}})) {
    const auto lines = Lines(*sent);
    Check(lines.size() == 5);
    for (std::string_view line : lines) Check(End(line) == "\r\n");
    Check(Content(lines[2]) == "0" && Content(lines[4]) == "[END]");
    Check(table.find(Content(lines[0])) != std::string_view::npos);
    Check(table.find(Content(lines[1])) != std::string_view::npos);
  }

  for (bool preset : {true, false}) {
    if (auto sent = EditPointTable(table, {rowA, rowB, d, -d, d, preset, 1.0})) CheckSameShape(table, *sent, 1);
  }

  const ExchangePass passes[] = {ExchangePass::kAcknowledge, ExchangePass::kRead, ExchangePass::kWrite};
  for (ExchangePass pass : passes) {
    auto result = EditExchangeTable(table, {pass, index, d});
    if (!result) continue;
    Check(index < 10 || pass == ExchangePass::kAcknowledge);
    CheckSameShape(table, result->table, Lines(table).size());
  }
  return 0;
}

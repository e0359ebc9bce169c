#include "interactive/interactive_tosnuc888.h"

#include <optional>
#include <string>
#include <utility>

#include "interactive/correction_program.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kolvane::interactive {

namespace {

constexpr int32_t kLastTosnucTool = 499;  // the tables hold tools 1 to 499
// The tool tables: diameter and length variables of tool t are these plus t.
constexpr int32_t kDiameterVariables = 2000, kLengthVariables = 7500;

// The program's first lines (name and units block) and the number of decimals of
// its corrections; nullopt when progname would add a block.
std::optional<std::pair<std::u16string, int>> ProgramStart(const machines::MachineDefinition& record,
                                                          std::u16string_view progname) {
  if (!IsTapeProgramName(progname)) return std::nullopt;
  const bool millimetre = record.Units == 1;
  return std::pair{platform::Format("%s\nG%dG90\n", progname, millimetre ? 71 : 70), millimetre ? 4 : 5};
}

void AppendCorrection(std::u16string& text, int64_t variable, int decimals, double value) {
  if (value != 0.0) platform::AppendFormat(text, "[SV, V%d = V%d + %.*lf]\n", variable, variable, decimals, value);
}

}  // namespace

HRESULT CInteractiveTosnuc888::UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname,
                                                std::u16string_view file, double, double, double, double dz,
                                                double dy, double dx) {
  if (record_ == nullptr) return E_POINTER;
  std::u16string upper = platform::ToUpper(gcode);
  std::u16string_view number = upper;
  if (number.starts_with(u'H')) number.remove_prefix(1);
  const std::optional<int32_t> offset = platform::ScanInt(number);
  auto start = ProgramStart(*record_, progname);
  if (!offset || !IsTosnucWorkOffset(*offset) || !start) return E_FAIL;
  auto& [text, decimals] = *start;
  if (!CorrectionsFit({dx, dy, dz}, decimals)) return E_FAIL;
  const int64_t first = TosnucWorkOffsetVariable(*offset);
  AppendCorrection(text, first, decimals, dx);
  AppendCorrection(text, first + 1, decimals, dy);
  AppendCorrection(text, first + 2, decimals, dz);
  return WriteCorrectionProgram(file, text);
}

HRESULT CInteractiveTosnuc888::UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                                                std::u16string_view file, double dd, double dl) {
  if (record_ == nullptr) return E_POINTER;
  const std::optional<int32_t> tool = ScanToolNumber(toolNumber, kLastTosnucTool);
  auto start = ProgramStart(*record_, progname);
  if (!tool || !start) return E_FAIL;
  auto& [text, decimals] = *start;
  if (!CorrectionsFit({dd, dl}, decimals)) return E_FAIL;
  AppendCorrection(text, int64_t{kDiameterVariables} + *tool, decimals, dd);
  AppendCorrection(text, int64_t{kLengthVariables} + *tool, decimals, dl);
  return WriteCorrectionProgram(file, text);
}

}  // namespace kolvane::interactive

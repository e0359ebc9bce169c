#include "interactive/interactive.h"

#include <cstdint>
#include <optional>
#include <string>

#include "interactive/correction_program.h"
#include "machines/machine_codes.h"
#include "machines/variable_number.h"
#include "platform/format.h"

namespace kolvane::interactive {

using machines::kAxisA;
using machines::kAxisB;
using machines::kAxisC;
using machines::kAxisX;
using machines::kAxisY;
using machines::kAxisZ;

namespace {

// Places after the point of the corrections ("%8.4lf").
constexpr int kCorrectionDecimals = 4;

}  // namespace

std::u16string CorrectionProgramLine(const ChannelOwner* owner, std::u16string_view progname) {
  const machines::ProgramTextForm& form = owner != nullptr ? owner->TextForm() : machines::kFanucTextForm;
  return std::u16string(form.programOpen) + std::u16string(progname) + std::u16string(form.programClose) + u"\n";
}

bool AppendOffsetLine(std::u16string& text, const ChannelOwner& owner, size_t axis, int32_t first, double value) {
  if (axis >= kAxisA && value > kMarkedRotation) return true;
  int16_t pos = owner.AxisPosition(axis);
  if (pos == 0 || value == 0.0) return true;
  const std::optional<int32_t> v = machines::VariableNumber(first, pos - 1);
  if (!v) return false;
  if (value > 0)
    platform::AppendFormat(text, "#%4d = #%4d + %8.4lf\n", *v, *v, value);
  else
    platform::AppendFormat(text, "#%4d = #%4d - %8.4lf\n", *v, *v, -value);
  return true;
}

bool AppendWearLine(std::u16string& text, int32_t table, int32_t tool, double value) {
  const std::optional<int32_t> v = machines::VariableNumber(table, tool);
  if (!v) return false;
  platform::AppendFormat(text, "#%4d = #%4d + %8.4lf\n", *v, *v, value);
  return true;
}

// The correction program adds each non-zero correction to the offset's variables.
// A program name with a line break would add blocks of its own to the program, one
// with a "%" would end the tape there, and a correction that is no number (or too
// long a one) would put text that no control reads as a number into it: all are
// refused before anything is written.
HRESULT CInteractive::UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname,
                                       std::u16string_view file, double rz, double ry, double rx, double dz,
                                       double dy, double dx) {
  if (owner_ == nullptr || !IsTapeProgramName(progname)) return E_FAIL;
  if (!CorrectionsFit({rz, ry, rx, dz, dy, dx}, kCorrectionDecimals)) return E_FAIL;
  std::u16string text = CorrectionProgramLine(owner_, progname);
  const int32_t first = owner_->FirstOffsetVariable(gcode);
  const bool numbered = AppendOffsetLine(text, *owner_, kAxisX, first, dx) &&
                        AppendOffsetLine(text, *owner_, kAxisY, first, dy) &&
                        AppendOffsetLine(text, *owner_, kAxisZ, first, dz) &&
                        AppendOffsetLine(text, *owner_, kAxisA, first, rx) &&
                        AppendOffsetLine(text, *owner_, kAxisB, first, ry) &&
                        AppendOffsetLine(text, *owner_, kAxisC, first, rz);
  if (!numbered) return E_FAIL;  // before the file is touched
  text += u"M30\n";
  return WriteCorrectionProgram(file, text);
}

// Corrects the wear of one tool: the diameter correction is halved into the radius
// table, the length correction goes into the length table.
HRESULT CInteractive::UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                                       std::u16string_view file, double dd, double dl) {
  if (record_ == nullptr) return E_POINTER;
  const std::optional<int32_t> found = ScanToolNumber(toolNumber, kLastTool);
  if (!found || !IsTapeProgramName(progname)) return E_FAIL;
  if (!CorrectionsFit({dd * 0.5, dl}, kCorrectionDecimals)) return E_FAIL;
  const int32_t tool = *found;
  std::u16string text = CorrectionProgramLine(owner_, progname);
  if (dd != 0.0 && !AppendWearLine(text, record_->WearDiameter, tool, dd * 0.5)) return E_FAIL;
  if (dl != 0.0 && !AppendWearLine(text, record_->WearLength, tool, dl)) return E_FAIL;
  text += u"M30\n";
  return WriteCorrectionProgram(file, text);
}

HRESULT CInteractive::ReadCncVar(int32_t, double*) { return E_FAIL; }

HRESULT CInteractive::WriteCncVar(int32_t, double) { return E_FAIL; }

}  // namespace kolvane::interactive

#include "interactive/interactive.h"

#include <cstdint>
#include <optional>
#include <string>

#include "interactive/channel_file.h"
#include "interactive/correction_program.h"
#include "machines/machine_codes.h"
#include "platform/format.h"

namespace kolvane::interactive {

namespace {

using machines::kAxisA;
using machines::kAxisB;
using machines::kAxisC;
using machines::kAxisX;
using machines::kAxisY;
using machines::kAxisZ;

// A rotation correction above this value carries the rotation marker (10000 added
// by the host) and is not a plain correction; the program channel leaves it out.
constexpr double kMarkedRotation = 9000.0;

// The last tool number the correction program accepts (the first is 1).
constexpr int32_t kLastTool = 200;

// Appends the correction line of one axis (WriteOffsetLine). Nothing is written for
// a marked rotation, an axis the machine lacks, or a zero correction.
void AppendOffsetLine(std::u16string& text, const ChannelOwner& owner, size_t axis, int64_t base, double value) {
  if (axis >= kAxisA && value > kMarkedRotation) return;
  int16_t pos = owner.AxisPosition(axis);
  if (pos == 0 || value == 0.0) return;
  int64_t v = base + pos;
  if (value > 0)
    platform::AppendFormat(text, "#%4d = #%4d + %8.4lf\n", v, v, value);
  else
    platform::AppendFormat(text, "#%4d = #%4d - %8.4lf\n", v, v, -value);
}

}  // namespace

// The correction program adds each non-zero correction to the offset's variables.
// A program name with a line break would add blocks of its own to the program, so
// it is refused before anything is written.
HRESULT CInteractive::UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname,
                                       std::u16string_view file, double rz, double ry, double rx, double dz,
                                       double dy, double dx) {
  if (owner_ == nullptr || HasLineBreak(progname)) return E_FAIL;
  std::u16string text = platform::Format("O%s\n", progname);
  const int64_t base = int64_t{owner_->FirstOffsetVariable(gcode)} - 1;
  AppendOffsetLine(text, *owner_, kAxisX, base, dx);
  AppendOffsetLine(text, *owner_, kAxisY, base, dy);
  AppendOffsetLine(text, *owner_, kAxisZ, base, dz);
  AppendOffsetLine(text, *owner_, kAxisA, base, rx);
  AppendOffsetLine(text, *owner_, kAxisB, base, ry);
  AppendOffsetLine(text, *owner_, kAxisC, base, rz);
  text += u"M30\n";
  return WriteCorrectionProgram(file, text);
}

// Corrects the wear of one tool: the diameter correction is halved into the radius
// table, the length correction goes into the length table.
HRESULT CInteractive::UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                                       std::u16string_view file, double dd, double dl) {
  if (record_ == nullptr) return E_POINTER;
  const std::optional<int32_t> found = ScanToolNumber(toolNumber, kLastTool);
  if (!found || HasLineBreak(progname)) return E_FAIL;
  const int32_t tool = *found;
  std::u16string text = platform::Format("O%s\n", progname);
  if (dd != 0.0) {
    const int64_t v = int64_t{record_->WearDiameter} + tool;
    platform::AppendFormat(text, "#%4d = #%4d + %8.4lf\n", v, v, dd * 0.5);
  }
  if (dl != 0.0) {
    const int64_t v = int64_t{record_->WearLength} + tool;
    platform::AppendFormat(text, "#%4d = #%4d + %8.4lf\n", v, v, dl);
  }
  text += u"M30\n";
  return WriteCorrectionProgram(file, text);
}

HRESULT CInteractive::ReadCncVar(int32_t, double*) { return E_FAIL; }

HRESULT CInteractive::WriteCncVar(int32_t, double) { return E_FAIL; }

}  // namespace kolvane::interactive

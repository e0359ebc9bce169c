#include "interactive/interactive.h"

#include <cstdint>
#include <string>

#include "generation/controller.h"
#include "interactive/channel_file.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kolvane::interactive {

namespace {

// Axis numbers of the axes map (X Y Z U V W A B C).
constexpr size_t kAxisX = 0, kAxisY = 1, kAxisZ = 2, kAxisA = 6, kAxisB = 7, kAxisC = 8;

// A rotation correction above this value carries the rotation marker (10000 added
// by the host) and is not a plain correction; the program channel leaves it out.
constexpr double kMarkedRotation = 9000.0;

// Tool numbers the correction program accepts.
constexpr int32_t kFirstTool = 1;
constexpr int32_t kLastTool = 200;

// Appends the correction line of one axis (WriteOffsetLine). Nothing is written for
// a marked rotation, an axis the machine lacks, or a zero correction.
void AppendOffsetLine(std::u16string& text, const int16_t* axesMap, size_t axis, int64_t base, double value) {
  if (axis >= kAxisA && value > kMarkedRotation) return;
  int16_t pos = axesMap[axis];
  if (pos == 0 || value == 0.0) return;
  int64_t v = base + pos;
  if (value > 0)
    platform::AppendFormat(text, "#%4d = #%4d + %8.4lf\n", v, v, value);
  else
    platform::AppendFormat(text, "#%4d = #%4d - %8.4lf\n", v, v, -value);
}

HRESULT WriteProgram(std::u16string_view file, std::u16string_view text) {
  return WriteChannelFile(ChannelPath(file), ToChannelText(text)) ? S_OK : E_FAIL;
}

}  // namespace

// The correction program adds each non-zero correction to the offset's variables.
// A program name with a line break would add blocks of its own to the program, so
// it is refused before anything is written.
HRESULT CInteractive::UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname,
                                       std::u16string_view file, double rz, double ry, double rx, double dz,
                                       double dy, double dx) {
  if (controller_ == nullptr || HasLineBreak(progname)) return E_FAIL;
  std::u16string text = platform::Format("O%s\n", progname);
  const int64_t base = int64_t{controller_->WorkOffsetVariable(gcode)} - 1;
  const int16_t* axes = controller_->AxesMap();
  AppendOffsetLine(text, axes, kAxisX, base, dx);
  AppendOffsetLine(text, axes, kAxisY, base, dy);
  AppendOffsetLine(text, axes, kAxisZ, base, dz);
  AppendOffsetLine(text, axes, kAxisA, base, rx);
  AppendOffsetLine(text, axes, kAxisB, base, ry);
  AppendOffsetLine(text, axes, kAxisC, base, rz);
  text += u"M30\n";
  return WriteProgram(file, text);
}

// Corrects the wear of one tool: the diameter correction is halved into the radius
// table, the length correction goes into the length table.
HRESULT CInteractive::UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                                       std::u16string_view file, double dd, double dl) {
  if (record_ == nullptr) return E_POINTER;
  const int32_t tool = platform::ParseLeadingInt(toolNumber);
  if (tool < kFirstTool || tool > kLastTool || HasLineBreak(progname)) return E_FAIL;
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
  return WriteProgram(file, text);
}

HRESULT CInteractive::ReadCncVar(int32_t, double*) { return E_FAIL; }

HRESULT CInteractive::WriteCncVar(int32_t, double) { return E_FAIL; }

}  // namespace kolvane::interactive

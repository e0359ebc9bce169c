#include "interactive/interactive_acramatic2100.h"

#include <optional>
#include <string>
#include <utility>

#include "interactive/acramatic_correction.h"
#include "platform/format.h"

namespace kolvane::interactive {

HRESULT CInteractiveSiemensA2100::UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname,
                                                   std::u16string_view file, double, double, double, double dz,
                                                   double dy, double dx) {
  const std::optional<OffsetDesignation> offset = AcramaticWorkOffset(gcode);
  std::optional<std::u16string> text = AcramaticProgramStart(progname, u"workoffset");
  if (!offset || !text || !CorrectionsFit({dx, dy, dz}, kAcramaticDecimals)) return E_FAIL;
  const char16_t* array = offset->table == u'D' ? u"$PROG_OFFSET" : u"$FIXTURE";
  const std::pair<char16_t, double> corrections[] = {{u'X', dx}, {u'Y', dy}, {u'Z', dz}};
  for (const auto& [axis, value] : corrections)
    if (value != 0.0)
      platform::AppendFormat(*text, "[%s(%d)%c]=[%s(%d)%c]+%.5f\n", array, offset->number, axis, array,
                             offset->number, axis, value);
  *text += kAcramaticProgramEnd;
  return WriteCorrectionProgram(file, *text);
}

HRESULT CInteractiveSiemensA2100::UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                                                   std::u16string_view file, double dd, double dl) {
  const std::optional<int32_t> tool = ScanToolNumber(toolNumber, kAcramaticLastTool);
  std::optional<std::u16string> text = AcramaticProgramStart(progname, u"tooloffset");
  if (!tool || !text || !CorrectionsFit({dd, dl}, kAcramaticDecimals)) return E_FAIL;
  const std::pair<const char16_t*, double> corrections[] = {{u"DIA_OFFSET", dd}, {u"LENGTH_DEV", dl}};
  for (const auto& [field, value] : corrections) {
    if (value == 0.0) continue;
    platform::AppendFormat(*text, "[#T1] = [$TOOL_DATA(%d)%s] + %.5f\n", *tool, field, value);
    platform::AppendFormat(*text, "[$TOOL_DATA(%d)%s] = [#T1]\n", *tool, field);
  }
  *text += kAcramaticProgramEnd;
  return WriteCorrectionProgram(file, *text);
}

}  // namespace kolvane::interactive

#include "interactive/interactive_acramatic950.h"

#include <optional>
#include <string>

#include "interactive/acramatic_correction.h"
#include "platform/format.h"

namespace kolvane::interactive {

namespace {

using platform::AppendFormat;

struct AxisCorrection {
  char16_t axis;  // X, Y, Z
  int number;     // the T variable that carries it: 1, 2, 3
  double value;
};

}  // namespace

HRESULT CInteractiveAcramatic950::UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname,
                                                   std::u16string_view file, double, double, double, double dz,
                                                   double dy, double dx) {
  const std::optional<OffsetDesignation> offset = AcramaticWorkOffset(gcode);
  std::optional<std::u16string> text = AcramaticProgramStart(progname, u"workoffset");
  if (!offset || !text || !CorrectionsFit({dx, dy, dz}, kAcramaticDecimals)) return E_FAIL;
  const char16_t* table = offset->table == u'D' ? u"POF" : u"FOF";
  const AxisCorrection corrections[] = {{u'X', 1, dx}, {u'Y', 2, dy}, {u'Z', 3, dz}};
  for (const AxisCorrection& c : corrections)
    if (c.value != 0.0)
      AppendFormat(*text, "G10=[T%d]V([%s,%d,%c]+%.5f)\n", c.number, table, offset->number, c.axis, c.value);
  for (const AxisCorrection& c : corrections)
    if (c.value != 0.0) AppendFormat(*text, "G10=[%s,%d,%c]V[T%d]\n", table, offset->number, c.axis, c.number);
  *text += kAcramaticProgramEnd;
  return WriteCorrectionProgram(file, *text);
}

HRESULT CInteractiveAcramatic950::UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                                                   std::u16string_view file, double dd, double dl) {
  const std::optional<int32_t> tool = ScanToolNumber(toolNumber, kAcramaticLastTool);
  std::optional<std::u16string> text = AcramaticProgramStart(progname, u"tooloffset");
  if (!tool || !text || !CorrectionsFit({dd, dl}, kAcramaticDecimals)) return E_FAIL;
  const std::pair<char16_t, double> corrections[] = {{u'D', dd}, {u'L', dl}};
  for (const auto& [kind, value] : corrections) {
    if (value == 0.0) continue;
    AppendFormat(*text, "G10=[T1]V([TDA,%d,%c]+%.5f)\n", *tool, kind, value);
    AppendFormat(*text, "G10=[TDA,%d,%c]V[T1]\n", *tool, kind);
  }
  *text += kAcramaticProgramEnd;
  return WriteCorrectionProgram(file, *text);
}

}  // namespace kolvane::interactive

#include "interactive/correction_program.h"

#include <string>

#include "interactive/channel_file.h"
#include "platform/number_field.h"
#include "platform/text.h"

namespace kolvane::interactive {

HRESULT WriteCorrectionProgram(std::u16string_view file, std::u16string_view text) {
  return WriteChannelFile(ChannelPath(file), ToChannelText(text)) ? S_OK : E_FAIL;
}

std::optional<int32_t> ScanToolNumber(std::u16string_view toolNumber, int32_t last) {
  const std::optional<int32_t> tool = platform::ScanInt(toolNumber);
  if (!tool || *tool < 1 || *tool > last) return std::nullopt;
  return tool;
}

bool CorrectionsFit(std::initializer_list<double> corrections, int decimals) {
  return platform::AllFitNumberFields(corrections, decimals);
}

bool IsTapeProgramName(std::u16string_view progname) {
  return !platform::HasLineBreak(progname) && progname.find(u'%') == std::u16string_view::npos;
}

OffsetDesignation ParseOffsetDesignation(std::u16string_view gcode) {
  const std::u16string upper = platform::ToUpper(gcode);
  for (char16_t table : {u'D', u'H'}) {
    const size_t at = upper.find(table);
    if (at == std::u16string::npos) continue;
    return {table, platform::ScanInt(std::u16string_view(upper).substr(at + 1)).value_or(0)};
  }
  return {};
}

}  // namespace kolvane::interactive

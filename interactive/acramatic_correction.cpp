#include "interactive/acramatic_correction.h"

#include "platform/format.h"
#include "platform/text.h"

namespace kolvane::interactive {

std::optional<std::u16string> AcramaticProgramStart(std::u16string_view progname, std::u16string_view kind) {
  if (platform::HasLineBreak(progname) || progname.find(u'"') != std::u16string_view::npos) return std::nullopt;
  return platform::Format("(PGM,\"%s %s\")\n:G90\n", progname, kind);
}

std::optional<OffsetDesignation> AcramaticWorkOffset(std::u16string_view gcode) {
  const OffsetDesignation offset = ParseOffsetDesignation(gcode);
  if (offset.table == u'\0' || offset.number <= 0) return std::nullopt;
  return offset;
}

}  // namespace kolvane::interactive

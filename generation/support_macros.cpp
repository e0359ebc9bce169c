// The support macros that the base dialect appends to a program's end (family 2).
#include "generation/support_macros.h"

#include "platform/format.h"

namespace kolvane::generation {

using platform::AppendFormat;

void AppendProgramEndStrings(std::u16string& out, const machines::MachineDefinition& r) {
  AppendFormat(out, "%s\r\n", r.DisableProbeString);
  if (!r.ProgramEndString.empty()) AppendFormat(out, "%s\r\n", r.ProgramEndString);
}

void AppendSupportMacro2D(std::u16string& out, const machines::MachineDefinition& r, const SupportMacroLines& lines) {
  const int32_t psa = r.ProbeSizeAddress;
  AppendFormat(out, lines.header2D, static_cast<int64_t>(r.MacroStart) + 2);
  AppendFormat(out, lines.radius2D, psa, static_cast<int64_t>(psa) + 1);
  AppendFormat(out, lines.x2D, r.RptMeasX, r.RptMeasX);
  AppendFormat(out, lines.y2D, r.RptMeasY, r.RptMeasY);
  AppendFormat(out, lines.z2D, r.RptMeasZ, r.RptMeasZ);
  out += u"M99\r\n";
}

void AppendSupportMacro1D(std::u16string& out, const machines::MachineDefinition& r, const SupportMacroLines& lines) {
  AppendFormat(out, lines.header1D, static_cast<int64_t>(r.MacroStart) + 1);
  const int64_t psa = r.ProbeSizeAddress;
  const int32_t rx = r.RptMeasX, ry = r.RptMeasY, rz = r.RptMeasZ;
  AppendFormat(out, "#33 = [#%d+#%d]/2.0\r\n", psa, psa + 1);
  out += u"#32=#33\r\n";
  out += u"IF[#24 EQ #0]GOTO 20\r\n";
  out += u"G65P9811X#24\r\n";
  out += u"IF[[#5041-#24] GT 0] GOTO 12\r\n";
  AppendFormat(out, "#30=-#%d (NEG X MOVE)\r\n", psa);
  out += u"#32=-#32\r\n";
  out += u"GOTO 15\r\n";
  AppendFormat(out, "N12 #30=#%d (POS X MOVE)\r\n", psa);
  AppendFormat(out, "N15 #%d=#%d+#%d+#30-#32\r\n", rx, rx, psa + 2);
  AppendFormat(out, "#%d=#%d+#%d\r\n", ry, ry, psa + 3);
  out += u"GOTO 90\r\n";
  out += u"N20 (Y OR Z PROBING)\r\n";
  out += u"IF[#25 EQ #0]GOTO 30\r\n";
  out += u"G65P9811Y#25\r\n";
  out += u"IF[[#5042-#25]GT 0] GOTO 22\r\n";
  AppendFormat(out, "#30=-#%d\r\n", psa + 1);
  out += u"#32=-#32\r\n";
  out += u"GOTO 25\r\n";
  AppendFormat(out, "N22 #30=#%d\r\n", psa + 1);
  AppendFormat(out, "N25 #%d=#%d+#%d+#30-#32\r\n", ry, ry, psa + 3);
  AppendFormat(out, "#%d=#%d+#%d\r\n", rx, rx, psa + 2);
  out += u"GOTO 90\r\n";
  out += u"N30\r\n";
  out += u"G65P9811Z#26\r\n";
  AppendFormat(out, "#%d=#%d+#%d\r\n", rx, rx, psa + 2);
  AppendFormat(out, "#%d=#%d+#%d\r\n", ry, ry, psa + 3);
  out += u"N90\r\n";
  AppendFormat(out, lines.z1D, rz, rz);
  out += u"M99\r\n";
}

}  // namespace kolvane::generation

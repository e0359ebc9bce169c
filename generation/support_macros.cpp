// The support macros that the base dialect appends to a program's end (family 2).
#include "generation/support_macros.h"

#include "generation/program_text.h"
#include "platform/format.h"

namespace kolvane::generation {

using platform::AppendFormat;

namespace {

void AppendHeading(std::u16string& out, const machines::ProgramTextForm& form, int64_t number,
                   const SupportMacroHeading& heading) {
  out += ProgramNumberText(form, number);
  out += heading.gap;
  out += CommentText(form, heading.title);
  out += heading.tail;
  out += u"\r\n";
}

}  // namespace

void AppendProgramEndStrings(std::u16string& out, const machines::MachineDefinition& r) {
  AppendFormat(out, "%s\r\n", r.DisableProbeString);
  if (!r.ProgramEndString.empty()) AppendFormat(out, "%s\r\n", r.ProgramEndString);
}

void AppendSupportMacro2D(std::u16string& out, const machines::MachineDefinition& r,
                          const machines::ProgramTextForm& form, const SupportMacroLines& lines) {
  const int32_t psa = r.ProbeSizeAddress;
  AppendHeading(out, form, static_cast<int64_t>(r.MacroStart) + 2, lines.header2D);
  AppendFormat(out, lines.radius2D, psa, static_cast<int64_t>(psa) + 1);
  AppendFormat(out, lines.x2D, r.RptMeasX, r.RptMeasX);
  AppendFormat(out, lines.y2D, r.RptMeasY, r.RptMeasY);
  AppendFormat(out, lines.z2D, r.RptMeasZ, r.RptMeasZ);
  out += u"M99\r\n";
}

void AppendSupportMacro1D(std::u16string& out, const machines::MachineDefinition& r,
                          const machines::ProgramTextForm& form, const SupportMacroLines& lines) {
  AppendHeading(out, form, static_cast<int64_t>(r.MacroStart) + 1, lines.header1D);
  const int64_t psa = r.ProbeSizeAddress;
  const int32_t rx = r.RptMeasX, ry = r.RptMeasY, rz = r.RptMeasZ;
  AppendFormat(out, "#33 = [#%d+#%d]/2.0\r\n", psa, psa + 1);
  out += u"#32=#33\r\n";
  out += u"IF[#24 EQ #0]GOTO 20\r\n";
  out += u"G65P9811X#24\r\n";
  out += u"IF[[#5041-#24] GT 0] GOTO 12\r\n";
  AppendFormat(out, "#30=-#%d %s\r\n", psa, CommentText(form, u"NEG X MOVE"));
  out += u"#32=-#32\r\n";
  out += u"GOTO 15\r\n";
  AppendFormat(out, "N12 #30=#%d %s\r\n", psa, CommentText(form, u"POS X MOVE"));
  AppendFormat(out, "N15 #%d=#%d+#%d+#30-#32\r\n", rx, rx, psa + 2);
  AppendFormat(out, "#%d=#%d+#%d\r\n", ry, ry, psa + 3);
  out += u"GOTO 90\r\n";
  out += u"N20 " + CommentText(form, u"Y OR Z PROBING") + u"\r\n";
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

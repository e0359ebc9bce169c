// The two support macros of the base dialect that DefaultEndProgram appends for
// macro family 2, and that the probe-point templates call: the 2D macro as
// MacroStart + 2 (angle in #1), the 1D macro as MacroStart + 1 (the axis word in
// #24, #25 or #26). Both read ProbeSizeAddress (PSA, PSA + 1 the tip radii, PSA + 2
// and PSA + 3 the offsets) and leave the point in RptMeasX, RptMeasY, RptMeasZ.
#pragma once

#include <string>

#include "machines/machine_definition.h"
#include "machines/program_text_form.h"

namespace kolvane::generation {

// The first line of a support macro: its program number (in the dialect's text
// form), then gap, the title as a comment of that form, and tail.
struct SupportMacroHeading {
  std::u16string_view gap;
  std::u16string_view title;
  std::u16string_view tail;
};

// The lines of the support macros that dialects write differently; every other
// line is the base dialect's. Each line but the headings is a printf format filled
// with the arguments named beside it, of which a format may use fewer (the rest are
// ignored, as in C). A dialect copies kBaseSupportMacroLines and replaces the lines
// it changes.
struct SupportMacroLines {
  SupportMacroHeading header2D;  // 2D line 1, numbered MacroStart + 2
  const char* x2D;       // 2D line 3: RptMeasX, RptMeasX
  const char* y2D;       // 2D line 4: RptMeasY, RptMeasY
  const char* z2D;       // 2D line 5: RptMeasZ, RptMeasZ
  SupportMacroHeading header1D;  // 1D line 1, numbered MacroStart + 1
  const char* z1D;       // 1D line 30: RptMeasZ, RptMeasZ
  const char* radius2D;  // 2D line 2: ProbeSizeAddress, ProbeSizeAddress + 1
};

inline constexpr SupportMacroLines kBaseSupportMacroLines = {
    {u" ", u"ORVANT 2D SUPPORT MACRO", u""},
    "#%d = #135 - #33*COS[#1]\r\n",
    "#%d = #136 - #33*SIN[#1]\r\n",
    "#%d = #%d - #116 + #33\r\n",
    {u"", u"ORVANT 1D SUPPORT MACRO", u""},
    "#%d=#%d-#116+#33\r\n",
    "#33 = [#%d+#%d]/2.0 \r\n",
};

// Appends the texts that open every program end: the record's DisableProbeString
// and CR LF (a bare CR LF when it is empty), then its ProgramEndString and CR LF
// when that is not empty.
void AppendProgramEndStrings(std::u16string& out, const machines::MachineDefinition& record);

// Appends the whole 2D support macro, line by line, each ending in CR LF, its
// program number and comments in form.
void AppendSupportMacro2D(std::u16string& out, const machines::MachineDefinition& record,
                          const machines::ProgramTextForm& form,
                          const SupportMacroLines& lines = kBaseSupportMacroLines);

// Appends the whole 1D support macro, line by line, each ending in CR LF, its
// program number and comments in form.
void AppendSupportMacro1D(std::u16string& out, const machines::MachineDefinition& record,
                          const machines::ProgramTextForm& form,
                          const SupportMacroLines& lines = kBaseSupportMacroLines);

}  // namespace kolvane::generation

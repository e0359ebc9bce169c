// The two support macros of the base dialect that DefaultEndProgram appends for
// macro family 2, and that the probe-point templates call: the 2D macro as
// MacroStart + 2 (angle in #1), the 1D macro as MacroStart + 1 (the axis word in
// #24, #25 or #26). Both read ProbeSizeAddress (PSA, PSA + 1 the tip radii, PSA + 2
// and PSA + 3 the offsets) and leave the point in RptMeasX, RptMeasY, RptMeasZ.
#pragma once

#include <string>

#include "machines/machine_definition.h"

namespace kolvane::generation {

// The whole 2D support macro, line by line, each ending in CR LF.
void AppendSupportMacro2D(std::u16string& out, const machines::MachineDefinition& record);

// The whole 1D support macro: its header line and AppendSupportMacro1DBody.
void AppendSupportMacro1D(std::u16string& out, const machines::MachineDefinition& record);

// The 1D support macro after its header line (lines 2 to 31), for dialects that
// write a header of their own.
void AppendSupportMacro1DBody(std::u16string& out, const machines::MachineDefinition& record);

}  // namespace kolvane::generation

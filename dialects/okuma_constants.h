// The numbers and fixed texts of the Okuma programs: the probing subprograms
// counted from MacroBase, the common variables (VSnn) that carry working values,
// and the statements that open and close the result file.
#pragma once

#include <cstdint>
#include <string_view>

namespace kolvane::dialects::okuma {

// Probing subprograms, MacroBase + these.
inline constexpr int32_t kProtectedMoveProgram = 2;
inline constexpr int32_t kTable1Program = 3;
inline constexpr int32_t kPointHitProgram = 7;    // the 3-D hit
inline constexpr int32_t kEnableProbeProgram = 9;
inline constexpr int32_t kTable2Program = 20;

// Common variables: the targets (then the measured values) of X, Y, Z in VS40 to
// VS42, the table angles in VS43 and VS44, the synchronisation counter in VS51.
inline constexpr int32_t kAxisVariable = 40;  // + axis code 0 X, 1 Y, 2 Z
inline constexpr int32_t kTable1Variable = 43;
inline constexpr int32_t kTable2Variable = 44;
inline constexpr int32_t kSyncVariable = 51;

// The single-axis hit subprogram OO10 with the template's target token.
inline constexpr std::u16string_view kSingleAxisHitCall = u"CALL OO10 PMOD=3 PEI=%z\r\n";
// The result file MD1:MEAS.DAT, opened as file C for appending (the statement
// without its line end) and closed again.
inline constexpr std::u16string_view kOpenResultFile = u"FWRITC MD1:MEAS.DAT;A";
inline constexpr std::u16string_view kCloseResultFile = u"CLOSE C\r\n";

}  // namespace kolvane::dialects::okuma

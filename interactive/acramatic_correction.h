// The frame that the correction programs of both Acramatic channels share
// (CInteractiveAcramatic950, CInteractiveSiemensA2100): the program statement with
// the program name in quotes, the absolute mode, the end, and the checks made
// before anything is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "interactive/correction_program.h"

namespace kolvane::interactive {

// The last tool number the Acramatic tool tables hold (the first is 1).
inline constexpr int32_t kAcramaticLastTool = 500;

// The places after the point of every Acramatic correction ("%.5f").
inline constexpr int kAcramaticDecimals = 5;

// The end of every Acramatic correction program.
inline constexpr std::u16string_view kAcramaticProgramEnd = u"M2\n";

// "(PGM,\"<progname> <kind>\")" and ":G90", the start of a correction program of
// the kind "workoffset" or "tooloffset". nullopt when progname would end the quoted
// name (a double quote) or add a block (a line break).
std::optional<std::u16string> AcramaticProgramStart(std::u16string_view progname, std::u16string_view kind);

// The work offset that gcode designates (ParseOffsetDesignation: "D<n>" a program
// offset, "H<n>" a fixture offset), when its number is above 0; nullopt otherwise.
std::optional<OffsetDesignation> AcramaticWorkOffset(std::u16string_view gcode);

}  // namespace kolvane::interactive

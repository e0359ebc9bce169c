// CInteractiveSiemensA2100: the live-update channel of both Acramatic 2100
// controllers (CSiemensA2100, CSiemensA2100PI). Each update writes a correction
// program in the control's language for the user to run:
// "(PGM,\"<progname> workoffset\")" or "... tooloffset", ":G90", assignments that
// add the corrections to the system arrays, "M2".
//
// Every check is made before the file is touched, and the whole program is written
// in one go: a refused call leaves an existing file as it was.
#pragma once

#include "interactive/interactive.h"

namespace kolvane::interactive {

class CInteractiveSiemensA2100 : public CInteractive {
 public:
  using CInteractive::CInteractive;

  // Adds dx, dy, dz to the program offset (gcode "D<n>", $PROG_OFFSET) or fixture
  // ("H<n>", $FIXTURE) n, one line per correction that is not 0. Rotations are
  // ignored. E_FAIL, with no file written, for no offset number above 0, a program
  // name with a double quote or a line break, or a correction that does not fit its
  // field (CorrectionsFit, 5 places); E_FAIL when the file cannot be written.
  HRESULT UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname, std::u16string_view file,
                           double rz, double ry, double rx, double dz, double dy, double dx) override;
  // Adds dd to the diameter offset and dl to the length deviation of tool 1 to 500
  // ($TOOL_DATA) through #T1. E_FAIL, with no file written, for another tool number
  // and the refusals of UpdateWorkOffset.
  HRESULT UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                           std::u16string_view file, double dd, double dl) override;
};

}  // namespace kolvane::interactive

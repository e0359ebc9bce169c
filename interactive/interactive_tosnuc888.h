// CInteractiveTosnuc888: the live-update channel of the Tosnuc 888 control
// (CTosnuc888). Each update writes a correction program in the control's language
// for the user to run: the program name, the units block, one "[SV, ...]"
// statement per correction; no end line.
//
// Every check is made before the file is touched, and the whole program is written
// in one go: a refused call leaves an existing file as it was.
#pragma once

#include <cstdint>

#include "interactive/interactive.h"

namespace kolvane::interactive {

// The Tosnuc work offsets H901 to H999 hold five variables each, from V3001 on.
inline constexpr int32_t kTosnucFirstWorkOffset = 901, kTosnucLastWorkOffset = 999;
constexpr bool IsTosnucWorkOffset(int32_t offset) {
  return offset >= kTosnucFirstWorkOffset && offset <= kTosnucLastWorkOffset;
}
// The first (X) variable of work offset offset (901 to 999).
constexpr int32_t TosnucWorkOffsetVariable(int32_t offset) { return (offset - kTosnucFirstWorkOffset) * 5 + 3001; }

class CInteractiveTosnuc888 : public CInteractive {
 public:
  using CInteractive::CInteractive;

  // Adds dx, dy, dz to the X, Y, Z variables of work offset H901 to H999 (gcode
  // with or without its "H"), four decimals in millimetres, five in inches;
  // rotations are ignored. E_POINTER without a record. E_FAIL, with no file
  // written, for another offset, a program name with a line break or a "%"
  // (IsTapeProgramName), or a correction that does not fit its field
  // (CorrectionsFit); E_FAIL when the file cannot be written.
  HRESULT UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname, std::u16string_view file,
                           double rz, double ry, double rx, double dz, double dy, double dx) override;
  // Adds dd to the diameter variable (V2000 + tool) and dl to the length variable
  // (V7500 + tool) of tool 1 to 499. E_POINTER without a record; E_FAIL, with no
  // file written, for another tool number and the refusals of UpdateWorkOffset.
  HRESULT UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                           std::u16string_view file, double dd, double dl) override;
};

}  // namespace kolvane::interactive

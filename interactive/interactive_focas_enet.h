// CInteractiveFocasEnet: the live-update channel of the FANUC controllers on a FOCAS
// link. Every operation creates a FOCAS object of the machine's series (by the ProgID
// that the owning controller sets), connects it with the record's ConnectionText,
// reads and writes macro variables through IFocas, lowers the MV_SYNCH counter of the
// macro variable block (VariablesBase + 11) by one, not below 0, and releases the
// object again: no connection outlives an operation, on failure as well.
//
// Everything that can be checked without the controller is checked before
// connecting: the record, the ProgID, the arguments and every variable number the
// operation would use (1 to 32767, the numbers the link carries, formed in 64 bits).
// A refused connection ends the operation with E_FAIL at once. The owner records
// -63 as its interactive update status for every failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interactive/interactive.h"

namespace kolvane::interactive {

class FocasSession;

class CInteractiveFocasEnet : public CInteractive {
 public:
  using CInteractive::CInteractive;

  // The ProgID of the FOCAS series class ("Kolvane.Focas16"); empty until set, and
  // then every operation fails with E_FAIL, as it does for an unknown ProgID.
  void SetProgId(std::u16string progId) { progId_ = std::move(progId); }
  const std::u16string& ProgId() const { return progId_; }

  // Adds the corrections to the work offset that gcode names, axis by axis for the
  // axes the machine has (an axis absent from the axes map is neither read nor
  // written). A rotation above 9000 carries the host's marker (10000 added): then
  // the rotations are meant for the offset's rotation variables 26010 + 10 x (n - 54)
  // + 0 to 5 (X, Y, Z, A, B, C) of G54 to G59, and gcode must be exactly one of
  // those (an empty one is G54): any other designation fails before connecting.
  // Without the marker the variables are FirstOffsetVariable(gcode) - 1 + the axes'
  // positions. With RunningInterface 0 the current X, Y, Z (and A, B, C where the
  // record's WorkOffsetA, B, C is not 0) are read first and a failed read writes
  // nothing; otherwise the corrections are written as the new values. A, B, C are
  // written where WorkOffsetA, B, C is not 0 or the marker is set.
  HRESULT UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname, std::u16string_view file,
                           double rz, double ry, double rx, double dz, double dy, double dx) override;
  // Adds dd / 2 to the radius wear (WearDiameter + tool) and dl to the length wear
  // (WearLength + tool) of tool 1 to 200, each read and then written. S_OK only when
  // every requested correction was written; the first failure ends the operation.
  // E_FAIL before connecting for another tool number, for no correction at all, and
  // for a wear table in use whose first variable is below 1.
  HRESULT UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname, std::u16string_view file,
                           double dd, double dl) override;
  // Reads and writes variable VariablesBase + index. E_POINTER for a null value
  // (before connecting); a failed read leaves value unchanged.
  HRESULT ReadCncVar(int32_t index, double* value) override;
  HRESULT WriteCncVar(int32_t index, double value) override;

 private:
  // Variable VariablesBase + index through access(session, variable), then the
  // synchronisation step: the step's result when the access succeeded, else E_FAIL.
  template <class Access>
  HRESULT OnVariable(int32_t index, Access access);

  std::u16string progId_;
};

}  // namespace kolvane::interactive

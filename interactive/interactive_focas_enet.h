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
  // the corrections are meant for the offset's rotation variables 26010 + 10 x
  // (n - 54) + 0 to 5 (X, Y, Z, A, B, C) of G54 to G59, which do not depend on the
  // axes map, and gcode must be exactly one of those (an empty one is G54): any
  // other designation fails before connecting. Without the marker the variables are
  // FirstOffsetVariable(gcode) - 1 + the axes' positions. A, B, C are written where
  // WorkOffsetA, B, C is not 0 or the marker is set. Every variable to be written is
  // read first (a failed read writes nothing); with RunningInterface 0 the
  // corrections are added to X, Y, Z (and to A, B, C where WorkOffsetA, B, C is not
  // 0), otherwise they are written as the new values.
  //
  // Both updates are all or nothing (FocasSession::ApplyCorrection): S_OK when
  // every value and the counter were written; on a failure every value already
  // written is written back, the counter is left alone, and the result is E_FAIL;
  // when even that fails the user is told what each variable now holds. A
  // correction that does not fit a number field (CorrectionsFit: a NaN, an
  // infinity, more than 15 digits), or a new value that is no number, is refused
  // before anything is written.
  HRESULT UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname, std::u16string_view file,
                           double rz, double ry, double rx, double dz, double dy, double dx) override;
  // Adds dd / 2 to the radius wear (WearDiameter + tool) and dl to the length wear
  // (WearLength + tool) of tool 1 to 200, both read before either is written.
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

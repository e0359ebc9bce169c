// CAcramatic: what the Acramatic 950 and Acramatic 2100 languages write alike, the
// common ground of CAcramatic950 and CSiemensA2100. Both keep G-code blocks for
// motion and write statements as parenthesised commands with quoted texts: the
// program header "(PGM,...)", messages "(MSG,...)", probe-point templates that call
// the control's probing cycle. Neither has a units test; both write circle centres
// as absolute coordinates and support only macro family 1.
//
// The class adds no virtual operation; each dialect derives from it and sets its
// probe-point template and the statement of its result records.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "generation/controller.h"

namespace kolvane::dialects {

class CAcramatic : public generation::CController {
 public:
  // The fixed variables of the Acramatic probing cycles.
  HRESULT DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) override;  // 175, 176, 177
  HRESULT DefaultProbeRadiusAddress(INT* pVal) override;                      // 207
  // There is no units test: E_NOTIMPL once a record is attached.
  HRESULT DefaultInchMMTest(BSTR* pResult) override;
  // Units macro 0, units address 1, expected 1.0 (millimetre) or 0.0.
  HRESULT DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) override;
  HRESULT DefaultWorkOffsetString(BSTR* pResult) override;  // "D0"
  // "G01<wofn>"; a name with a line break is refused.
  HRESULT DefaultWorkOffsetName(std::u16string_view wofn, BSTR* pResult) override;
  HRESULT DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) override;  // ""
  HRESULT DefaultEnableProbe(BSTR* pResult) override;                                                    // ""
  // The dialect's probe-point template, for all three measurement defaults.
  HRESULT DefaultMeasurePointBCTP(BSTR* pResult) override;
  HRESULT DefaultMeasurePointBCTPXY(BSTR* pResult) override;
  HRESULT DefaultMeasurePointBCTPZ(BSTR* pResult) override;
  HRESULT DefaultProtectedBCMoveXYZ(BSTR* pMove) override;    // "G01X%xY%yZ%zF%v"
  HRESULT DefaultUnprotectedBCMoveXYZ(BSTR* pMove) override;  // "M58G01X%xY%yZ%zF%v"
  // "(PGM,\"<name> <comment>\")" and the units block. A name that would end the
  // quoted text is refused; the comment is made safe.
  HRESULT ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment, BSTR* pResult) override;
  // "(MSG,\"<text>\")", the text made safe.
  HRESULT Comment(std::u16string_view comment, BSTR* pResult) override;
  // The centre words are the centre's own coordinates.
  HRESULT CircularMove(ULONG cAxes, double* pStart, double* pCenter, double* pEnd, LONG plndir, double speed,
                       BSTR* pResult) override;
  HRESULT DropIsNeeded(LONG* pVal) override;   // 1
  HRESULT PointReturnType(INT* pVal) override;  // 1
  // Records 3 and 9, 4 and 13 in the dialect's record statement.
  HRESULT DefaultExecuteEnd(BSTR* pResult) override;
  HRESULT Evaluate(LONG high, LONG low, BSTR* pResult) override;
  HRESULT AlignmentID(INT high, INT low, BSTR* pResult) override;

 protected:
  // probeTemplate: the text of the three measurement defaults. Supported macro
  // families: 1 only.
  explicit CAcramatic(std::u16string probeTemplate);

  // A result record's fields (code, MachineID, fields, blank-separated) as the
  // statement that sends them to the host: open, the fields, close.
  std::u16string RecordStatement(std::u16string_view fields) const {
    return recordOpen_ + std::u16string(fields) + recordClose_;
  }
  void SetRecordStatement(std::u16string open, std::u16string close) {
    recordOpen_ = std::move(open);
    recordClose_ = std::move(close);
  }

 private:
  std::u16string probeTemplate_;
  std::u16string recordOpen_, recordClose_;
};

}  // namespace kolvane::dialects

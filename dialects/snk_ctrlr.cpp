#include "dialects/snk_ctrlr.h"

#include "focas/macro_block.h"
#include "generation/result_records.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kolvane::dialects {

using platform::AppendFormat;
using platform::Format;
using platform::ReturnBstr;

namespace {

// The control's fixed result variables of X, Y, Z and its probe radius variable.
constexpr UINT kResultX = 701, kResultY = 702, kResultZ = 703;
constexpr INT kProbeRadiusVariable = 605;
// The probe-radius correction reads the variable this many numbers after each
// result variable (708 to 710 for the fixed ones).
constexpr int64_t kRadiusFactorDistance = 7;
// Offsets of the support macros from MacroStart.
constexpr int64_t kCorrectionMacro = 3;
constexpr int64_t kSkipMoveMacro = 4;
// The probing axes the family reports.
constexpr LONG kProbingAxes = 1;

}  // namespace

HRESULT CSnkCtrlr::DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) {
  if (px == nullptr || py == nullptr || pz == nullptr) return E_POINTER;
  *px = kResultX, *py = kResultY, *pz = kResultZ;
  return S_OK;
}

HRESULT CSnkCtrlr::SetMeasurementAddress() {
  machines::MachineDefinition* record = Record();
  if (record == nullptr) return E_FAIL;
  record->RptMeasX = kResultX;
  record->RptMeasY = kResultY;
  record->RptMeasZ = kResultZ;
  return S_OK;
}

HRESULT CSnkCtrlr::DefaultMeasurePointBCTP(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return ReturnBstr(pResult, u"G65P9111X%xY%yZ%zI%iJ%jK%kA%pB%rQ1.0\r\n" +
                                 Format("G65P%d\r\n", Record()->MacroStart + kCorrectionMacro));
}

HRESULT CSnkCtrlr::DefaultProtectedBCMoveXYZ(BSTR* pMove) {
  if (pMove == nullptr || Record() == nullptr) return E_POINTER;
  return ReturnBstr(pMove, Format("G65P%dX%%xY%%yZ%%zF%%v\r\n", Record()->MacroStart + kSkipMoveMacro));
}

HRESULT CSnkCtrlr::DefaultLoadProbe(INT toolNumber, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  return ReturnBstr(pResult, u"G90G80G40G49\r\n" + Format("T%d\r\nM06\r\n", toolNumber));
}

HRESULT CSnkCtrlr::DefaultToolOffset(INT, INT, INT, INT, BSTR* pResult) { return ReturnBstr(pResult, u""); }

HRESULT CSnkCtrlr::DefaultEnableProbe(BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  if (Record() == nullptr) return ReturnBstr(pResult, u"");
  return ReturnBstr(pResult, Format("G65P9208T%d\r\n", Record()->ToolLocation));
}

HRESULT CSnkCtrlr::DefaultDisableProbe(BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  return ReturnBstr(pResult, Format("N%d\r\nG65P9209\r\nM30\r\n", generation::kEndProgramLabel));
}

HRESULT CSnkCtrlr::DefaultInchMMTest(BSTR* pResult) { return ReturnBstr(pResult, u""); }

HRESULT CSnkCtrlr::DefaultProbeRadiusAddress(INT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = kProbeRadiusVariable;
  return S_OK;
}

HRESULT CSnkCtrlr::get_ProbingAxes(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = kProbingAxes;
  return S_OK;
}

HRESULT CSnkCtrlr::DefaultEndProgram(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  std::u16string out = ProgramEndStart();
  if (IncludesUtilMacros() == 0) return ReturnBstr(pResult, out);
  const int64_t vb = r.VariablesBase, ms = r.MacroStart;
  const int64_t rx = r.RptMeasX, ry = r.RptMeasY, rz = r.RptMeasZ;

  // The waiting support macro; the one table angle goes to MV_BTEMP, in this form
  // also without a table (#0, the vacant value).
  AppendFormat(out, "O%d\r\nN1\r\nG4P10\r\n", ms);
  AppendFormat(out, "IF[#%dNE0]GOTO1\r\n", vb + focas::kMvReadWrite);
  AppendFormat(out, "#%d = #%d\r\n", vb + focas::kMvAxisTemp + focas::kAxisX, rx);
  AppendFormat(out, "#%d = #%d\r\n", vb + focas::kMvAxisTemp + focas::kAxisY, ry);
  AppendFormat(out, "#%d = #%d\r\n", vb + focas::kMvAxisTemp + focas::kAxisZ, rz);
  AppendFormat(out, "#%d = #%d\r\n", vb + focas::kMvAxisTemp + focas::kAxisB, r.TableAddress);
  out += u"M99\r\n";

  // The probe-radius correction after a 9111 measurement.
  AppendFormat(out, "O%d\r\n#33 = #%d\r\n", ms + kCorrectionMacro, r.ProbeSizeAddress);
  AppendFormat(out, "#%d = #%d - #33*#%d\r\n", rx, rx, rx + kRadiusFactorDistance);
  AppendFormat(out, "#%d = #%d - #33*#%d\r\n", ry, ry, ry + kRadiusFactorDistance);
  AppendFormat(out, "#%d = #%d - #33*#%d - #5004\r\n", rz, rz, rz + kRadiusFactorDistance);
  out += u"M99\r\n";

  // The protected move: a skip move to the call's X, Y, Z and F arguments.
  AppendFormat(out, "O%d\r\nG31X#24Y#25Z#26F#9\r\nM99\r\n", ms + kSkipMoveMacro);
  return ReturnBstr(pResult, out);
}

}  // namespace kolvane::dialects

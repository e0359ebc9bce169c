#include "dialects/acramatic.h"

#include <utility>

#include "generation/circular_move.h"
#include "generation/host_text.h"
#include "generation/result_records.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kolvane::dialects {

namespace {

using generation::HostText;
using generation::HostTextConstruct;
using platform::Format;
using platform::ReturnBstr;

constexpr int32_t kAcramaticFamilies = machines::kMacroFamilyControlCycles;

// The probing cycle's result variables and its tip radius.
constexpr UINT kMeasurementAddress = 175;  // X; Y and Z follow
constexpr INT kProbeRadiusAddress = 207;

// No units macro: DefaultUnits proposes these placeholders.
constexpr UINT kUnitsMacro = 0;
constexpr UINT kUnitsAddress = 1;

}  // namespace

CAcramatic::CAcramatic(std::u16string probeTemplate) : probeTemplate_(std::move(probeTemplate)) {
  SetMacroFamilies(kAcramaticFamilies);
}

HRESULT CAcramatic::DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) {
  if (px == nullptr || py == nullptr || pz == nullptr) return E_POINTER;
  *px = kMeasurementAddress, *py = kMeasurementAddress + 1, *pz = kMeasurementAddress + 2;
  return S_OK;
}

HRESULT CAcramatic::DefaultProbeRadiusAddress(INT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = kProbeRadiusAddress;
  return S_OK;
}

HRESULT CAcramatic::DefaultInchMMTest(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  *pResult = nullptr;
  return E_NOTIMPL;
}

HRESULT CAcramatic::DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) {
  if (pUnitsMacro == nullptr || pUnitsExpected == nullptr || pUnitsAddress == nullptr) return E_POINTER;
  *pUnitsMacro = kUnitsMacro, *pUnitsAddress = kUnitsAddress;
  *pUnitsExpected = inchmm != 0 ? 1.0 : 0.0;
  return S_OK;
}

HRESULT CAcramatic::DefaultWorkOffsetString(BSTR* pResult) { return ReturnBstr(pResult, u"D0"); }

HRESULT CAcramatic::DefaultWorkOffsetName(std::u16string_view wofn, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  const auto name = HostText(u"DefaultWorkOffsetName", wofn, HostTextConstruct::kPlainLine);
  if (!name) return generation::RefusedHostText(pResult);
  return ReturnBstr(pResult, Format("G01%s\r\n", *name));
}

HRESULT CAcramatic::DefaultToolOffset(INT, INT, INT, INT, BSTR* pResult) { return ReturnBstr(pResult, u""); }
HRESULT CAcramatic::DefaultEnableProbe(BSTR* pResult) { return ReturnBstr(pResult, u""); }

HRESULT CAcramatic::DefaultMeasurePointBCTP(BSTR* pResult) { return ReturnBstr(pResult, probeTemplate_); }
HRESULT CAcramatic::DefaultMeasurePointBCTPXY(BSTR* pResult) { return ReturnBstr(pResult, probeTemplate_); }
HRESULT CAcramatic::DefaultMeasurePointBCTPZ(BSTR* pResult) { return ReturnBstr(pResult, probeTemplate_); }

HRESULT CAcramatic::DefaultProtectedBCMoveXYZ(BSTR* pMove) { return ReturnBstr(pMove, u"G01X%xY%yZ%zF%v"); }
HRESULT CAcramatic::DefaultUnprotectedBCMoveXYZ(BSTR* pMove) { return ReturnBstr(pMove, u"M58G01X%xY%yZ%zF%v"); }

HRESULT CAcramatic::ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const auto name = HostText(u"ProgramHeader", nc_progname, HostTextConstruct::kQuotedString);
  if (!name) return generation::RefusedHostText(pResult);
  const auto text = HostText(u"ProgramHeader", comment, HostTextConstruct::kQuotedComment);
  return ReturnBstr(pResult, Format("(PGM,\"%s %s\")\r\n:G%dG90G40M26\r\n", *name, *text,
                                    Record()->Units == 1 ? 71 : 70));
}

HRESULT CAcramatic::Comment(std::u16string_view comment, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  const auto text = HostText(u"Comment", comment, HostTextConstruct::kQuotedComment);
  return ReturnBstr(pResult, Format("(MSG,\"%s\")\r\n", *text));
}

HRESULT CAcramatic::CircularMove(ULONG, double* pStart, double* pCenter, double* pEnd, LONG plndir, double speed,
                                 BSTR* pResult) {
  return CircularMoveWith(generation::CentreWords::kAbsolute, u"\r\n", pStart, pCenter, pEnd, plndir, speed,
                          pResult);
}

HRESULT CAcramatic::DropIsNeeded(LONG* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  *pVal = 1;
  return S_OK;
}

HRESULT CAcramatic::PointReturnType(INT* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  *pVal = 1;
  return S_OK;
}

HRESULT CAcramatic::DefaultExecuteEnd(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const int32_t id = Record()->MachineID;
  return ReturnBstr(pResult, RecordStatement(Format("%d %d", generation::kRecordExecuteEnd, id)) +
                                 RecordStatement(Format("%d %d", generation::kRecordExecutionDone, id)));
}

HRESULT CAcramatic::Evaluate(LONG high, LONG low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return ReturnBstr(pResult, RecordStatement(Format("%d %d %ld %ld", generation::kRecordEvaluate,
                                                    Record()->MachineID, high, low)));
}

HRESULT CAcramatic::AlignmentID(INT high, INT low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return ReturnBstr(pResult, RecordStatement(Format("%d %d %ld %ld", generation::kRecordAlignment,
                                                    Record()->MachineID, high, low)));
}

}  // namespace kolvane::dialects

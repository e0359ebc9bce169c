// The generation operations of the base (FANUC Custom Macro B) dialect: program
// structure, result records, circular, wrist and table moves, local variables and
// work-offset variables.
#include <string>

#include "generation/controller.h"
#include "generation/circular_move.h"
#include "generation/hex_encode.h"
#include "generation/host_text.h"
#include "generation/program_text.h"
#include "generation/result_records.h"
#include "generation/work_offset.h"
#include "machines/variable_number.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kolvane::generation {

using platform::AppendFormat;
using platform::Format;
using platform::ReturnBstr;

bool CController::NormaliseRotaryAngle(double& angle, int32_t table) const {
  return record_ != nullptr && generation::NormaliseRotaryAngle(*record_, angle, table);
}

HRESULT CController::ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  const auto name = HostText(u"ProgramHeader", nc_progname, HostTextConstruct::kProgramLine);
  if (!name) return RefusedHostText(pResult);
  return ReturnBstr(pResult, Format("%s %s\r\n", *name, CommentText(*textForm_, comment)));
}

HRESULT CController::ProgramName(std::u16string_view progname, BSTR* pResult) {
  return ProgramNameWith(progname, u"", pResult);
}

HRESULT CController::ProgramNameWith(std::u16string_view progname, std::u16string_view afterEachRecord,
                                     BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  const std::u16string payload = ProgramNamePayload(record_->MachineID, record_->Units, progname);
  const auto pieces = RecordPieces(payload);
  std::u16string out = std::u16string(textForm_->portOpen) + u"\r\n";
  if (pieces.size() < 2) {
    out += PrintLine(*textForm_, payload);
    out += afterEachRecord;
  } else {
    for (size_t p = 0; p < pieces.size(); ++p) {
      out +=
          PrintLine(*textForm_, Format("%d*%d*%s", RecordPieceCode(p, pieces.size()), record_->MachineID, pieces[p]));
      out += afterEachRecord;
    }
  }
  return ReturnBstr(pResult, out);
}

HRESULT CController::ProgramNumber(INT macronum, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  const std::optional<std::u16string> number = CheckedProgramNumberText(*textForm_, macronum);
  if (!number) {  // outside the control's program numbers
    *pResult = nullptr;
    return E_FAIL;
  }
  return ReturnBstr(pResult, *number);
}

HRESULT CController::Evaluate(LONG high, LONG low, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  return ReturnBstr(pResult,
                    PrintLine(*textForm_, Format("%d*%d*%ld*%ld", kRecordEvaluate, record_->MachineID, high, low)));
}

HRESULT CController::AlignmentID(INT high, INT low, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  return ReturnBstr(pResult,
                    PrintLine(*textForm_, Format("%d*%d*%d*%d", kRecordAlignment, record_->MachineID, high, low)));
}

HRESULT CController::ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  // Family 64 prints no record, so its names are not checked.
  if (settledFamily_ != kMacroFamilyMacroBase && (!HostText(u"ProbeRadiusID", prbfile, HostTextConstruct::kDprntText) ||
                                                  !HostText(u"ProbeRadiusID", tipfile, HostTextConstruct::kDprntText)))
    return RefusedHostText(pResult);
  const int32_t psa = record_->ProbeSizeAddress;
  const int32_t id = record_->MachineID, left = record_->LeftPrecison, right = record_->RightPrecision;
  const std::optional<int32_t> secondTip = machines::VariableNumber(psa, 1);
  if (settledFamily_ == kMacroFamilyMacroStart && !secondTip) return E_FAIL;
  std::u16string out;
  switch (settledFamily_) {
    case 2:
      AppendFormat(out, "#33 = [#%d + #%d]/2.0\r\n", psa, *secondTip);
      out +=
          PrintLine(*textForm_, Format("%d*%d*%s*%s*#33[%d%d]", kRecordProbeRadius, id, prbfile, tipfile, left, right));
      break;
    case 8:
      out = u"#33 = [#[#140 + 1]]\r\n";
      out +=
          PrintLine(*textForm_, Format("%d*%d*%s*%s*#33[%d%d]", kRecordProbeRadius, id, prbfile, tipfile, left, right));
      break;
    case 64: break;
    default:
      out += PrintLine(*textForm_,
                       Format("%d*%d*%s*%s*#%d[%d%d]", kRecordProbeRadius, id, prbfile, tipfile, psa, left, right));
      break;
  }
  return ReturnBstr(pResult, out);
}

HRESULT CController::Comment(std::u16string_view comment, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  return ReturnBstr(pResult, CommentText(*textForm_, comment) + u"\r\n");
}

HRESULT CController::OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *record_;
  const int32_t left = r.LeftPrecison, right = r.RightPrecision;
  std::u16string record = Format("%d*%d*%d*%d*%d*#%d[%d%d]*#%d[%d%d]*#%d[%d%d]", kRecordStoredPoint, r.MachineID, high,
                                 low, index, r.RptMeasX, left, right, r.RptMeasY, left, right, r.RptMeasZ, left, right);
  for (int32_t address : {r.TableAddress, r.Table2Address}) {
    if (address > 0)
      AppendFormat(record, "*#%d[%d%d]", address, left, right);
    else
      record += u"*0.0";
  }
  EndEdgeMeasurement();
  return ReturnBstr(pResult, PrintLine(*textForm_, record));
}

HRESULT CController::Synchronize(BSTR* pResult) {
  if (pResult != nullptr) *pResult = nullptr;
  return E_NOTIMPL;
}

HRESULT CController::CircularMove(ULONG /*cAxes*/, double* pStart, double* pCenter, double* pEnd, LONG plndir,
                                  double speed, BSTR* pResult) {
  return CircularMoveWith(CentreWords::kRelativeToStart, u"\r\n", pStart, pCenter, pEnd, plndir, speed, pResult);
}

HRESULT CController::CircularMoveWith(CentreWords centre, std::u16string_view lineEnd, const double* pStart,
                                      const double* pCenter, const double* pEnd, LONG plndir, double speed,
                                      BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  // The plane is checked first: an unknown plane gives an empty text without
  // touching the arrays.
  if (!IsCircularPlane(plndir)) return ReturnBstr(pResult, u"");
  if (pCenter == nullptr || pEnd == nullptr) return E_POINTER;
  if (pStart == nullptr && centre == CentreWords::kRelativeToStart) return E_POINTER;
  return ReturnBstr(pResult, CircularMoveText(pStart, pCenter, pEnd, plndir, speed, centre, lineEnd));
}

HRESULT CController::MoveWrist(double a, double b, BSTR* pbstr) {
  if (pbstr == nullptr || record_ == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *record_;
  const double feed = r.MaxPositionVelocityTable;
  std::u16string out;
  if (r.NumberJoints == 1) {
    AppendFormat(out, "%s\r\n", r.WristUnlock1);
    AppendFormat(out, "G01%s%.4fF%.2f\r\n", r.WristAxis1, a, feed);
    AppendFormat(out, "%s\r\n", r.WristLock1);
  } else if (r.NumberJoints >= 2) {
    // Joint 1 moves to b, joint 2 to a.
    AppendFormat(out, "%s\r\n", r.WristUnlock1);
    AppendFormat(out, "G01%s%.4fF%.0f\r\n", r.WristAxis1, b, feed);
    AppendFormat(out, "%s\r\n", r.WristLock1);
    AppendFormat(out, "%s\r\n", r.WristUnlock2);
    AppendFormat(out, "G01%s%.4fF%.0f\r\n", r.WristAxis2, a, feed);
    AppendFormat(out, "%s\r\n", r.WristLock2);
  }
  return ReturnBstr(pbstr, out);
}

HRESULT CController::MoveTable(double a, double f, BSTR* pbstr) {
  if (pbstr == nullptr || record_ == nullptr) return E_POINTER;
  if (!NormaliseRotaryAngle(a, 0)) return E_FAIL;
  const machines::MachineDefinition& r = *record_;
  platform::Bstr templ;
  HRESULT hr = DefaultMoveRotary(r.TableAxis, templ.out());
  if (FAILED(hr)) return hr;
  std::u16string out;
  if (!r.UnlockTable.empty()) out = r.UnlockTable + u"\r\n";
  out += Format(templ.view(), a, f);
  out += r.LockTable;
  return ReturnBstr(pbstr, out);
}

HRESULT CController::MoveTables(double a, double f, INT t, BSTR* pbstr) {
  if (pbstr == nullptr || record_ == nullptr) return E_POINTER;
  if (!NormaliseRotaryAngle(a, t)) return E_FAIL;
  const machines::MachineDefinition& r = *record_;
  const bool first = t < 1;
  platform::Bstr templ;
  HRESULT hr = DefaultMoveRotary(first ? r.TableAxis : r.Table2Axis, templ.out());
  if (FAILED(hr)) return hr;
  const std::u16string& unlock = first ? r.UnlockTable : r.UnlockTable2;
  const std::u16string& lock = first ? r.LockTable : r.LockTable2;
  std::u16string out;
  if (!unlock.empty()) out = unlock + u"\r\n";
  out += Format(templ.view(), a, f);
  if (!lock.empty()) out += lock + u"\r\n";
  return ReturnBstr(pbstr, out);
}

HRESULT CController::WorkOffsetAddresses(std::u16string_view WorkString, LONG* wx, LONG* wy, LONG* wz, LONG* wa,
                                         LONG* wb, LONG* wc) {
  if (wx == nullptr || wy == nullptr || wz == nullptr || wa == nullptr || wb == nullptr || wc == nullptr)
    return E_POINTER;
  const int32_t base = WorkOffsetBase(WorkOffsetIndex(WorkString));
  LONG* outputs[] = {wx, wy, wz, wa, wb, wc};
  for (size_t n = 0; n < machines::kOffsetAxes.size(); ++n) {
    const int16_t position = AxisPosition(machines::kOffsetAxes[n]);
    *outputs[n] = position != 0 ? base + position : 0;
  }
  return S_OK;
}

HRESULT CController::DatumRowWorkOffsetAddresses(std::u16string_view WorkString, LONG* wx, LONG* wy, LONG* wz,
                                                 LONG* wa, LONG* wb, LONG* wc) {
  if (wx == nullptr || wy == nullptr || wz == nullptr || wa == nullptr || wb == nullptr || wc == nullptr)
    return E_POINTER;
  const int32_t row = DatumRowOf(WorkString);
  LONG* outputs[] = {wx, wy, wz, wa, wb, wc};
  for (size_t n = 0; n < machines::kOffsetAxes.size(); ++n) {
    const int16_t position = AxisPosition(machines::kOffsetAxes[n]);
    *outputs[n] = position != 0 ? position + row - 1 : 0;
  }
  return S_OK;
}

HRESULT CController::SetLocalVariable(LONG varnum, double varval, BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  return ReturnBstr(pVal, Format("#%d = %8.4lf\r\n", varnum, varval));
}

HRESULT CController::IncrLocalVariable(LONG varnum, BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  return ReturnBstr(pVal, Format("#%d = #%d + 1.0\r\n", varnum, varnum));
}

HRESULT CController::WaitLocalVariableZero(LONG varnum, BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  const int32_t label = TakeLabel();
  return ReturnBstr(pVal, Format("N%d\r\nG4P100\r\nIF[#%d GT 0] GOTO %d\r\n", label, varnum, label));
}

HRESULT CController::DropIsNeeded(LONG* pVal) {
  if (pVal == nullptr || record_ == nullptr) return E_POINTER;
  *pVal = (record_->NumProbingAxes != 0 && RecordMacroFamily() == kMacroFamilyMacroStart) ? 1 : 0;
  return S_OK;
}

HRESULT CController::MeasureIntoPartNeeded(LONG* pVal) {
  if (pVal == nullptr || record_ == nullptr) return E_POINTER;
  *pVal = (RecordMacroFamily() == kMacroFamilyMacroStart || RecordMacroFamily() == kMacroFamilyFixed9810) ? 0 : 1;
  return S_OK;
}

HRESULT CController::PointReturnType(INT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = 0;
  return S_OK;
}

HRESULT CController::PromptTraceField(std::u16string_view prompt, LONG high, LONG low, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  if (!HostText(u"PromptTraceField", prompt, HostTextConstruct::kDprntText)) return RefusedHostText(pResult);
  return ReturnBstr(
      pResult, PrintText(*textForm_, Format("%d*%d*%ld*%ld*%s", kRecordPrompt, record_->MachineID, high, low, prompt)));
}

HRESULT CController::get_LoadProbeString(BSTR* pVal) {
  if (pVal == nullptr || record_ == nullptr) return E_POINTER;
  return ReturnBstr(pVal, record_->LoadProbeString);
}

HRESULT CController::get_ProgramStartString(BSTR* pVal) {
  if (pVal == nullptr || record_ == nullptr) return E_POINTER;
  return ReturnBstr(pVal, record_->ProgramStartString);
}

HRESULT CController::get_EnableProbeString(BSTR* pVal) {
  if (pVal == nullptr || record_ == nullptr) return E_POINTER;
  return ReturnBstr(pVal, record_->EnableProbeString);
}

int32_t CController::WorkOffsetVariable(std::u16string_view workOffset) {
  return WorkOffsetFirstVariable(WorkOffsetIndex(workOffset));
}

}  // namespace kolvane::generation

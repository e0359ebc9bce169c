// The Default operations of the base (FANUC macro) dialect: the templates, texts and
// variable numbers that the host proposes for a new machine. Templates are returned
// unexpanded.
//
// Two macro families steer the answers: the family in use (settledFamily_) and the
// record's MacroType ("record family"); each operation reads the one it names. MB
// is the record's MacroBase read as a decimal prefix, MS its MacroStart, VB its
// VariablesBase. A number counted from one of them that falls beyond the 32-bit
// numbers refuses the operation (E_FAIL, no text, outputs unchanged).
#include <string>

#include "focas/macro_block.h"
#include "generation/controller.h"
#include "generation/host_text.h"
#include "generation/program_text.h"
#include "generation/result_records.h"
#include "generation/support_macros.h"
#include "generation/template_expansion.h"
#include "machines/variable_number.h"
#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kolvane::generation {

using platform::AppendFormat;
using platform::Format;
using platform::ReturnBstr;

using machines::MacroBaseOf;
using machines::VariableNumber;

HRESULT CController::DefaultPlaneYZ(BSTR* setting) { return ReturnBstr(setting, u"G19"); }
HRESULT CController::DefaultPlaneXZ(BSTR* setting) { return ReturnBstr(setting, u"G18"); }
HRESULT CController::DefaultPlaneXY(BSTR* setting) { return ReturnBstr(setting, u"G17"); }

HRESULT CController::DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) {
  if (px == nullptr || py == nullptr || pz == nullptr || record_ == nullptr) return E_POINTER;
  if (settledFamily_ == kMacroFamilyFixed9870) {
    *px = 100, *py = 101, *pz = 102;
  } else if (settledFamily_ == kMacroFamilyMacroBase) {
    const int32_t vb = record_->VariablesBase;
    const std::optional<int32_t> x = VariableNumber(vb, focas::kMvAxisOut + focas::kAxisX),
                                 y = VariableNumber(vb, focas::kMvAxisOut + focas::kAxisY),
                                 z = VariableNumber(vb, focas::kMvAxisOut + focas::kAxisZ);
    if (!x || !y || !z) return E_FAIL;
    *px = static_cast<UINT>(*x), *py = static_cast<UINT>(*y), *pz = static_cast<UINT>(*z);
  } else {
    *px = 124, *py = 125, *pz = 126;
  }
  return S_OK;
}

HRESULT CController::DefaultEndProgram(BSTR* pResult) { return DefaultEndProgramWith(kBaseSupportMacroLines, pResult); }

HRESULT CController::DefaultEndProgramWith(const SupportMacroLines& lines, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  std::u16string out;
  AppendProgramEndStrings(out, *record_);
  if (RecordMacroFamily() == kMacroFamilyMacroStart && includeUtilMacros_ != 0) {
    // The macros are numbered up to MacroStart + 2 and read up to ProbeSizeAddress + 3.
    if (!VariableNumber(record_->MacroStart, 2) || !VariableNumber(record_->ProbeSizeAddress, 3)) return E_FAIL;
    AppendSupportMacro2D(out, *record_, *textForm_, lines);
    AppendSupportMacro1D(out, *record_, *textForm_, lines);
  }
  return ReturnBstr(pResult, out);
}

std::u16string CController::EndProgramLines() const {
  std::u16string out;
  AppendProgramEndStrings(out, *record_);
  return out;
}

HRESULT CController::DefaultExecuteEnd(BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  std::u16string out = PrintLine(*textForm_, Format("%d*%d", kRecordExecuteEnd, record_->MachineID));
  out += PrintLine(*textForm_, Format("%d*%d", kRecordExecutionDone, record_->MachineID));
  out += u"G4P1000\r\n" + std::u16string(textForm_->portClose) + u"\r\n";
  return ReturnBstr(pResult, out);
}

HRESULT CController::DefaultMeasurePointBCTP(BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  if (settledFamily_ == kMacroFamilyFixed9810) return ReturnBstr(pResult, u"G65P9821J1.X%xY%yZ%zC1.");
  if (settledFamily_ == kMacroFamilyMacroBase) {
    const std::optional<int32_t> macro = VariableNumber(MacroBaseOf(*record_), 7);
    if (!macro) return E_FAIL;
    return ReturnBstr(pResult, Format("G65P%4d", *macro) + u"X%xY%yZ%z");
  }
  return ReturnBstr(pResult, u"");
}

HRESULT CController::DefaultMeasurePointBCTPXY(BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  if (RecordMacroFamily() == kMacroFamilyFixed9870) return ReturnBstr(pResult, u"G65P9872X%xY%yF%f");
  const std::optional<int32_t> macro = VariableNumber(record_->MacroStart, 2);
  if (!macro) return E_FAIL;
  return ReturnBstr(pResult, u"G65P9821D%rA%a\r\n" + Format("G65P%dA%%a", *macro));
}

HRESULT CController::DefaultMeasurePointBCTPZ(BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  if (RecordMacroFamily() == kMacroFamilyFixed9870) return ReturnBstr(pResult, u"G65P9876Z%zF%f");
  const std::optional<int32_t> macro = VariableNumber(record_->MacroStart, 1);
  if (!macro) return E_FAIL;
  return ReturnBstr(pResult, Format("G65P%dZ", *macro) + u"%z\r\n");
}

HRESULT CController::DefaultMoveRotary(INT axisID, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  return ReturnBstr(pResult, Format("G01%c", machines::RotaryAxisLetter(axisID)) + u"%.4fF%.4f\r\n");
}

HRESULT CController::DefaultProgId(std::u16string_view prgid, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  // A form without a fixed digit count proposes the number in four places, blank-padded.
  const machines::ProgramTextForm& form = *textForm_;
  const std::optional<int32_t> n = ReadProgramNumber(form, prgid);
  if (n && form.programDigits == 0)
    return ReturnBstr(pResult, Format("%s%4d%s\n", form.programOpen, *n, form.programClose));
  return ReturnBstr(pResult, ProgramNumberText(form, n.value_or(1)) + u"\n");
}

HRESULT CController::DefaultProgramSetup(BSTR* pResult) { return ReturnBstr(pResult, u""); }

HRESULT CController::DefaultLoadProbe(INT toolNumber, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  return ReturnBstr(pResult, u"G90G80G40G49\r\n" + Format("M06T%d\r\n", toolNumber));
}

HRESULT CController::DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  const std::optional<int32_t> geometry = VariableNumber(geom, toolNumber);
  const bool withWear = offsettype == 1 || offsettype == 2;
  const std::optional<int32_t> wearVariable = VariableNumber(wear, toolNumber);
  if (!geometry || (withWear && !wearVariable)) return E_FAIL;
  std::u16string out = u"G91\r\nIF [#4008 NE 49] GOTO 4\r\n";
  if (withWear)
    AppendFormat(out, "G00 Z-[#%d + #%d] G43 H%d\r\n", *geometry, *wearVariable, toolNumber);
  else
    AppendFormat(out, "G00 Z-[#%d] G43 H%d\r\n", *geometry, toolNumber);
  out += u"N4\r\nG90\r\n";
  return ReturnBstr(pResult, out);
}

HRESULT CController::DefaultDisableProbe(BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  if (RecordMacroFamily() == kMacroFamilyFixed9870)
    return ReturnBstr(pResult, Format("N%d\r\nG65P9899M200\r\nM30\r\n", kEndProgramLabel));
  if (RecordMacroFamily() == kMacroFamilyMacroBase) {
    const std::optional<int32_t> macro = VariableNumber(MacroBaseOf(*record_), 1);
    if (!macro) return E_FAIL;
    return ReturnBstr(pResult, Format("N%d\r\nG65P%4d\r\nM06T0\r\n", kEndProgramLabel, *macro));
  }
  return ReturnBstr(pResult, Format("N%d\r\nG65P9833\r\nM30\r\n", kEndProgramLabel));
}

HRESULT CController::DefaultEnableProbe(BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  std::u16string out = u"M19\r\n";
  if (RecordMacroFamily() == kMacroFamilyFixed9870)
    out += u"G65P9899M100\r\n";
  else if (RecordMacroFamily() == kMacroFamilyMacroBase)
    AppendFormat(out, "G65P%4d\r\n", MacroBaseOf(*record_));
  else
    out += u"G65P9832\r\n";
  return ReturnBstr(pResult, out);
}

HRESULT CController::DefaultInchMMTest(BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  std::u16string mismatch = std::u16string(textForm_->portOpen) + u"\r\n";
  mismatch += PrintLine(*textForm_, Format("%d*%d*%d", kRecordError, record_->MachineID, kErrorUnitsMismatch));
  mismatch += std::u16string(textForm_->portClose) + u"\r\n";
  return DefaultInchMMTestWith(mismatch, pResult);
}

HRESULT CController::DefaultInchMMTestWith(std::u16string_view mismatchRecord, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  const int32_t um = record_->UnitsMacro;
  const int32_t ua = record_->UnitsAddress;
  if (um < 1 || ua < 1) return E_FAIL;
  std::u16string out = Format("G65P%d\r\n", um);
  if (record_->Units != 0)
    AppendFormat(out, "IF[#%d GE 1.] GOTO %d\r\n", ua, kRestOfProgramLabel);
  else
    AppendFormat(out, "IF[#%d LT 1.] GOTO %d\r\n", ua, kRestOfProgramLabel);
  out += mismatchRecord;
  AppendFormat(out, "GOTO %d %s\r\n", kEndProgramLabel, CommentText(*textForm_, u"END PROGRAM, UNITS MISMATCH"));
  AppendFormat(out, "N%d %s\r\n", kRestOfProgramLabel, CommentText(*textForm_, u"REST OF PROGRAM"));
  return ReturnBstr(pResult, out);
}

HRESULT CController::DefaultWorkOffsetString(BSTR* pResult) { return ReturnBstr(pResult, u"G54"); }

HRESULT CController::DefaultWorkOffsetName(std::u16string_view wofn, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  if (!HostText(u"DefaultWorkOffsetName", wofn, HostTextConstruct::kProgramLine)) return RefusedHostText(pResult);
  std::u16string out(wofn);
  out += u"\r\n";
  return ReturnBstr(pResult, out);
}

HRESULT CController::DefaultProtectedBCMoveXYZ(BSTR* pMove) {
  if (pMove == nullptr || record_ == nullptr) return E_POINTER;
  if (settledFamily_ == kMacroFamilyFixed9870) return ReturnBstr(pMove, u"G65P9870X%xY%yZ%zF%v");
  if (settledFamily_ == kMacroFamilyMacroBase) {
    const std::optional<int32_t> macro = VariableNumber(MacroBaseOf(*record_), 2);
    if (!macro) return E_FAIL;
    return ReturnBstr(pMove, Format("G65P%4d", *macro) + u"X%xY%yZ%zF%v");
  }
  return ReturnBstr(pMove, u"G65P9810X%xY%yZ%zF%vC1.");
}

HRESULT CController::DefaultProbeRadiusAddress(INT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = settledFamily_ == kMacroFamilyMacroStart                                               ? 500
          : (settledFamily_ == kMacroFamilyFixed9870 || settledFamily_ == kMacroFamilyMacroBase) ? 0
                                                                                                 : 501;
  return S_OK;
}

HRESULT CController::DefaultWorkOffset(BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  const int32_t left = record_->LeftPrecison, right = record_->RightPrecision;
  std::u16string out;
  static constexpr const char* kLines[] = {"#31 = #%d - #%d\r\n", "#32 = #%d - #%d\r\n", "#33 = #%d - #%d\r\n"};
  for (size_t axis = 0; axis < 3; ++axis) {
    const int32_t position = axesMap_[axis];
    AppendFormat(out, kLines[axis], position + focas::kMachinePositionVariable, position + focas::kWorkPositionVariable);
  }
  out += PrintLine(*textForm_, Format("%d*%d*#31[%d%d]*#32[%d%d]*#33[%d%d]", kRecordWorkOffset, record_->MachineID,
                                      left, right, left, right, left, right));
  return ReturnBstr(pResult, out);
}

HRESULT CController::DefaultUnprotectedBCMoveXYZ(BSTR* pMove) { return ReturnBstr(pMove, u"G01X%xY%yZ%zF%v"); }
HRESULT CController::DefaultCWCircularBCMoveXYZ(BSTR* pMove) { return ReturnBstr(pMove, u"G02X%xY%yI%iJ%jF%v"); }
HRESULT CController::DefaultCCWCircularBCMoveXYZ(BSTR* pMove) { return ReturnBstr(pMove, u"G03X%xY%yI%iJ%jF%v"); }

HRESULT CController::DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) {
  if (pUnitsMacro == nullptr || pUnitsExpected == nullptr || pUnitsAddress == nullptr || record_ == nullptr)
    return E_POINTER;
  if (settledFamily_ == kMacroFamilyFixed9870) {
    *pUnitsMacro = 9830, *pUnitsAddress = 126;
  } else if (settledFamily_ == kMacroFamilyMacroBase) {
    const std::optional<int32_t> macro = VariableNumber(MacroBaseOf(*record_), 8);
    const std::optional<int32_t> address = VariableNumber(record_->VariablesBase, focas::kMvUnits);
    if (!macro || !address) return E_FAIL;
    *pUnitsMacro = static_cast<UINT>(*macro);
    *pUnitsAddress = static_cast<UINT>(*address);
  } else {
    *pUnitsMacro = 9724, *pUnitsAddress = 129;
  }
  *pUnitsExpected = inchmm != 0 ? 1.0 : 0.03937;
  return S_OK;
}

HRESULT CController::DefaultVariablesAddressRange(LONG* pLow, LONG* pHigh) {
  if (pLow == nullptr || pHigh == nullptr) return E_POINTER;
  *pLow = 100, *pHigh = 199;
  return S_OK;
}

HRESULT CController::DefaultInterfaceConnection(BSTR* pConnect) {
  if (pConnect == nullptr) return E_FAIL;
  if (record_ == nullptr) return E_POINTER;
  switch (record_->InterfaceType) {
    case machines::kInterfaceSerial: return ReturnBstr(pConnect, u"COM1,9600,N,8,1");
    case machines::kInterfaceNetwork: return ReturnBstr(pConnect, u"128.0.0.1");
    case machines::kInterfaceModelLink: return ReturnBstr(pConnect, u"16i");
    case machines::kInterfaceTest: return ReturnBstr(pConnect, u"Test Channel");
    case machines::kInterfaceJournalFiles: return ReturnBstr(pConnect, u"C:\\CNC\\Journal");
    case machines::kInterfaceLocalNetwork: return ReturnBstr(pConnect, u"127.0.0.1");
    default: return ReturnBstr(pConnect, u"Not Implemented");
  }
}

HRESULT CController::DefaultToolCompensationAddress(INT offsettype, UINT* pLenWear, UINT* pLenGeo, UINT* pRadWear,
                                                    UINT* pRadGeo) {
  if (pLenWear == nullptr || pLenGeo == nullptr || pRadWear == nullptr || pRadGeo == nullptr) return E_POINTER;
  if (offsettype == 0) {
    *pLenWear = 0, *pLenGeo = 2000, *pRadWear = 0, *pRadGeo = 0;
  } else if (offsettype == 1) {
    *pLenWear = 2000, *pLenGeo = 2200, *pRadWear = 0, *pRadGeo = 0;
  } else {
    *pLenWear = 2000, *pLenGeo = 2200, *pRadWear = 12000, *pRadGeo = 13000;
  }
  return S_OK;
}

HRESULT CController::DefaultProgramFinish(BSTR* pResult) { return ReturnBstr(pResult, u""); }

HRESULT CController::DefaultTempComp(std::u16string_view temper, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  if (!HostText(u"DefaultTempComp", temper, HostTextConstruct::kDprntText)) return RefusedHostText(pResult);
  std::u16string text(temper);
  for (char16_t& c : text)
    if (platform::IsBlank(c)) c = u'*';
  return ReturnBstr(pResult, PrintLine(*textForm_, Format("%d*%d*%s", kRecordTemperature, record_->MachineID, text)));
}

}  // namespace kolvane::generation

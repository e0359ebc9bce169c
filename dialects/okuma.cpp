// COkuma: construction, attach and the Default operations.
#include "dialects/okuma.h"

#include <memory>

#include "dialects/okuma_constants.h"
#include "dialects/okuma_mazak_defaults.h"
#include "generation/host_text.h"
#include "generation/offset_numbers.h"
#include "generation/probing_macros.h"
#include "generation/result_records.h"
#include "interactive/correction_program_channels.h"
#include "interactive/interactive_file_okuma.h"
#include "machines/machine_codes.h"
#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kolvane::dialects {

using generation::HostText;
using generation::HostTextConstruct;
using generation::OffsetNumber;
using generation::RefusedHostText;
using platform::AppendFormat;
using platform::Format;
using platform::ReturnBstr;
using namespace okuma;

namespace {

// Counts of at least 3 that sum to 6, 7 or 8 stay; else 5 and 3 or 4 and 4.
constexpr generation::PrecisionRule kOkumaPrecision{
    .minEach = 3, .minSum = 6, .maxSum = 8, .millimetre = {5, 3}, .inch = {4, 4}};

}  // namespace

COkuma::COkuma() {
  SetFamilyName(u"Okuma");
  SetMacroFamilies(machines::kMacroFamilyMacroBase);
  SetLiveUpdateDefault(1);
}

HRESULT COkuma::SetMachineDef(LONG* newVal) {
  return AttachWithOwnChannels(newVal, &MakeChannel<interactive::CInteractiveOkuma>,
                               &MakeChannel<interactive::CInteractiveFileOkuma>);
}

namespace {

std::u16string OkumaMacroFile(const generation::MacroScriptPaths& scripts) {
  return platform::ToUpper(scripts.dir + scripts.stem + u".SSB");
}

}  // namespace

HRESULT COkuma::MakeProbingMacros(std::u16string_view macroBase, std::u16string_view settingsBase,
                                  std::u16string_view outPath, std::u16string_view LoadProbeStr,
                                  std::u16string_view EnableProbeStr, std::u16string_view DisableProbeStr) {
  return generation::MakeProbingMacros(*this, macroBase, settingsBase, outPath, LoadProbeStr, EnableProbeStr,
                                       DisableProbeStr, &OkumaMacroFile);
}

HRESULT COkuma::get_ProbingAxes(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = 5;
  return S_OK;
}

bool COkuma::WritesResultFile() const { return Record()->InterfaceType == machines::kInterfaceJournalFiles; }

std::u16string_view COkuma::WriteStatement() const {
  return WritesResultFile() ? u"WRITE C\r\n" : u"WRITE 1\r\n";
}

std::u16string COkuma::RecordHead(int32_t code) const {
  return Format("PUT '%d %d '\r\n", code, Record()->MachineID);
}

HRESULT COkuma::PositionCallTemplate(int32_t program, BSTR* pResult) const {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const auto number = OffsetNumber(Record()->MacroBase, program);
  if (!number) return ReturnNumberedText(pResult, std::nullopt);
  return ReturnBstr(pResult, Format("CALL O%d PX=%%X PY=%%Y PZ=%%Z PF=%%F", *number));
}

// ---- Default operations ----

HRESULT COkuma::DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) {
  if (px == nullptr || py == nullptr || pz == nullptr) return E_POINTER;
  *px = *py = *pz = 1;
  return S_OK;
}

HRESULT COkuma::DefaultEndProgram(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  std::u16string out = Format("N%d\r\n", generation::kEndProgramLabel);
  if (!r.DisableProbeString.empty()) AppendFormat(out, "%s\r\n", r.DisableProbeString);
  if (!r.ProgramEndString.empty())
    AppendFormat(out, "%s\r\n", r.ProgramEndString);
  else
    out += u"M2\r\n";
  return ReturnBstr(pResult, out);
}

HRESULT COkuma::DefaultExecuteEnd(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const int32_t id = Record()->MachineID;
  std::u16string out;
  for (int32_t code : {generation::kRecordExecuteEnd, generation::kRecordExecutionDone}) {
    AppendFormat(out, "PUT '%d %d'\r\nPUT $0D0A\r\n", code, id);
    out += WriteStatement();
  }
  if (WritesResultFile()) out += kCloseResultFile;
  return ReturnBstr(pResult, out);
}

HRESULT COkuma::DefaultMeasurePointBCTP(BSTR* pResult) { return PositionCallTemplate(kPointHitProgram, pResult); }

HRESULT COkuma::DefaultMeasurePointBCTPXY(BSTR* pResult) {
  if (pResult != nullptr) *pResult = nullptr;
  return E_NOTIMPL;
}

HRESULT COkuma::DefaultMeasurePointBCTPZ(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  if (!WritesResultFile()) return ReturnBstr(pResult, kSingleAxisHitCall);
  // The hit program writes the result file itself: closed around the call.
  std::u16string out(kCloseResultFile);
  out += kSingleAxisHitCall;
  out += kOpenResultFile;
  return ReturnBstr(pResult, out);
}

HRESULT COkuma::DefaultProgId(std::u16string_view prgid, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  const auto id = HostText(u"DefaultProgId", platform::TrimWhiteSpace(prgid), HostTextConstruct::kProgramLine);
  if (!id) return RefusedHostText(pResult);
  return ReturnBstr(pResult, *id);
}

HRESULT COkuma::DefaultProgramSetup(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  if (!WritesResultFile()) return ReturnBstr(pResult, u"");
  // Marks the start of a run in the control's B.TXT.
  return ReturnBstr(pResult, u"FWRITC MD1:B.TXT;A\r\nPUT '0'\r\nWRITE C\r\nCLOSE C\r\n");
}

HRESULT COkuma::DefaultLoadProbe(INT toolNumber, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const auto macro = OffsetNumber(Record()->MacroBase, kEnableProbeProgram);
  if (!macro) return ReturnNumberedText(pResult, std::nullopt);
  std::u16string out = Format("VS%d = 0\r\n", kSyncVariable);
  out += u"G90G40\r\nG53\r\nG17\r\nM9\r\nM5\r\n";
  AppendFormat(out, "IF [VTLCN EQ %d]NTHER\r\n", toolNumber);
  AppendFormat(out, "T%d\r\nM06\r\n", toolNumber);
  out += u"NTHER\r\n";
  AppendFormat(out, "CALL O%d\r\n", *macro);
  return ReturnBstr(pResult, out);
}

HRESULT COkuma::DefaultToolOffset(INT toolNumber, INT /*offsettype*/, INT /*wear*/, INT /*geom*/, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  return ReturnBstr(pResult, Format("G56H%d\r\n", toolNumber));
}

HRESULT COkuma::DefaultDisableProbe(BSTR* pResult) { return ReturnBstr(pResult, u"CALL OO19\r\n"); }

HRESULT COkuma::DefaultEnableProbe(BSTR* pResult) { return ReturnBstr(pResult, u"CALL OO18\r\nM130"); }

HRESULT COkuma::DefaultInchMMTest(BSTR* pResult) { return OkumaMazakInchMMTest(Record(), pResult); }

HRESULT COkuma::DefaultWorkOffsetString(BSTR* pResult) { return ReturnBstr(pResult, u"G15H0"); }

HRESULT COkuma::DefaultWorkOffsetName(std::u16string_view wofn, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  if (!HostText(u"DefaultWorkOffsetName", wofn, HostTextConstruct::kProgramLine)) return RefusedHostText(pResult);
  std::u16string name = platform::ToUpper(platform::TrimWhiteSpace(wofn));
  const bool fixtureOffset = name.starts_with(u'H');
  SetDialectText(std::move(name));
  return ReturnBstr(pResult, Format(fixtureOffset ? "G15%s\r\n" : "%s\r\n", wofn));
}

HRESULT COkuma::DefaultProtectedBCMoveXYZ(BSTR* pMove) { return PositionCallTemplate(kProtectedMoveProgram, pMove); }

HRESULT COkuma::DefaultProbeRadiusAddress(INT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = 0;
  return S_OK;
}

HRESULT COkuma::DefaultWorkOffset(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const std::u16string_view name = DialectText();
  if (!name.starts_with(u'H')) return ReturnBstr(pResult, u"");
  fixtureOffsetNumber_ = 0;
  const auto n = platform::ScanInt(name.substr(1));
  if (!n || *n <= 0) return ReturnBstr(pResult, u"");
  fixtureOffsetNumber_ = *n;
  std::u16string out = RecordHead(generation::kRecordWorkOffset);
  AppendFormat(out, "PUT VZOFX[%d],10\r\nPUT,1\r\n", *n);
  AppendFormat(out, "PUT VZOFY[%d],10\r\nPUT,1\r\n", *n);
  AppendFormat(out, "PUT VZOFZ[%d],10\r\nPUT $0D0A\r\n", *n);
  out += WriteStatement();
  return ReturnBstr(pResult, out);
}

HRESULT COkuma::DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) {
  return OkumaMazakUnits(inchmm, pUnitsMacro, pUnitsExpected, pUnitsAddress);
}

HRESULT COkuma::DefaultInterfaceConnection(BSTR* pConnect) { return OkumaMazakInterfaceConnection(Record(), pConnect); }

HRESULT COkuma::DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) {
  return DefaultPrecisionWith(kOkumaPrecision, pLeftPrecision, pRightPrecision);
}

HRESULT COkuma::DefaultProgramFinish(BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  std::u16string out = Format("IF[VS%d LT 1]N%d\r\n", kSyncVariable, kOffsetUpdateDoneLabel);
  AppendFormat(out, "N%d\r\n", kOffsetUpdateWaitLabel);
  out += u"G4F.5\r\nFOPENA MD1:A.TXT\r\nREAD A\r\nGET LVAR, 1\r\nCLOSE A\r\n";
  AppendFormat(out, "IF[LVAR NE 1]N%d\r\n", kOffsetUpdateWaitLabel);
  out += u"CALL OCNCU\r\n";
  AppendFormat(out, "N%d\r\nM2\r\n", kOffsetUpdateDoneLabel);
  return ReturnBstr(pResult, out);
}

}  // namespace kolvane::dialects

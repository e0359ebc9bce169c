#include "dialects/haas.h"

#include <optional>
#include <string>

#include "generation/host_text.h"
#include "generation/precision_rule.h"
#include "generation/result_records.h"
#include "generation/support_macros.h"
#include "machines/variable_number.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kolvane::dialects {

namespace {

using generation::HostText;
using generation::HostTextConstruct;
using machines::kMacroFamilyFixed9810;
using machines::kMacroFamilyMacroBase;
using machines::kMacroFamilyMacroStart;
using platform::AppendFormat;
using platform::Format;
using platform::ReturnBstr;

constexpr int32_t kHaasFamilies = kMacroFamilyMacroStart | kMacroFamilyFixed9810 | kMacroFamilyMacroBase;

// The dwell after every DPRNT record: the Haas serial port needs time to print.
constexpr std::u16string_view kPrintDwell = u"G4P1000\r\n";

// The support-macro lines that Haas writes otherwise: its own headers, and the
// corrections computed from the measured values in place of the fixed variables.
constexpr generation::SupportMacroLines kHaasSupportMacroLines = [] {
  generation::SupportMacroLines lines = generation::kBaseSupportMacroLines;
  lines.header2D = {u" ", u"ORVANT 2D SUPPORT", u" "};
  lines.x2D = "#%d = #%d - #33*COS[#1]\r\n";
  lines.y2D = "#%d = #%d - #33*SIN[#1]\r\n";
  lines.z2D = "#%d = #176 - #166 + #33\r\n";
  lines.header1D = {u" ", u"ORVANT 1D SUPPORT", u""};
  lines.z1D = "#%d=#176-#166+#33\r\n";
  return lines;
}();

// Haas proposes 4 and 4 digits whatever the host holds: a rule that accepts nothing.
constexpr generation::PrecisionRule kHaasPrecisionRule{
    .minEach = 0, .minSum = 1, .maxSum = 0, .millimetre = {4, 4}, .inch = {4, 4}};

// The variables of the Haas ranges.
constexpr UINT kMeasurementAddress = 185;       // X; Y and Z follow
constexpr INT kProbeRadiusAddressFamily2 = 556;
constexpr INT kProbeRadiusAddress = 501;
constexpr UINT kUnitsMacro = 9724;
constexpr UINT kUnitsAddress = 179;
constexpr LONG kFirstLocalVariable = 180, kLastLocalVariable = 199;

}  // namespace

CHaas::CHaas() {
  SetFamilyName(u"Haas");
  SetMacroFamilies(kHaasFamilies);
}

HRESULT CHaas::DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) {
  if (px == nullptr || py == nullptr || pz == nullptr || Record() == nullptr) return E_POINTER;
  if (SettledMacroFamily() != kMacroFamilyMacroBase) {
    *px = kMeasurementAddress, *py = kMeasurementAddress + 1, *pz = kMeasurementAddress + 2;
    return S_OK;
  }
  // The base's numbers, once they are known to fit.
  if (!machines::VariableNumber(Record()->VariablesBase, 30, machines::kRecordNumbers) || !machines::VariableNumber(Record()->VariablesBase, 32, machines::kRecordNumbers)) return E_FAIL;
  return CController::DefaultMeasurementAddress(px, py, pz);
}

HRESULT CHaas::DefaultEndProgram(BSTR* pResult) { return DefaultEndProgramWith(kHaasSupportMacroLines, pResult); }

HRESULT CHaas::DefaultLoadProbe(INT toolNumber, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  return ReturnBstr(pResult, u"G28G91Z0\r\nG90G80G40G49\r\n" + Format("M06T%d\r\n", toolNumber));
}

HRESULT CHaas::DefaultToolOffset(INT toolNumber, INT, INT, INT, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  return ReturnBstr(pResult, Format("G00 G43 H%d\r\n", SettledMacroFamily() == kMacroFamilyMacroBase ? 0 : toolNumber));
}

HRESULT CHaas::DefaultProbeRadiusAddress(INT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  const int32_t family = SettledMacroFamily();
  if (family == kMacroFamilyMacroStart)
    *pVal = kProbeRadiusAddressFamily2;
  else if (family == machines::kMacroFamilyFixed9870 || family == kMacroFamilyMacroBase)
    *pVal = 0;
  else
    *pVal = kProbeRadiusAddress;
  return S_OK;
}

HRESULT CHaas::DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) {
  if (pUnitsMacro == nullptr || pUnitsExpected == nullptr || pUnitsAddress == nullptr || Record() == nullptr)
    return E_POINTER;
  if (SettledMacroFamily() == kMacroFamilyMacroBase) {
    // The base's numbers, once they are known to fit.
    if (!machines::VariableNumber(machines::MacroBaseOf(*Record()), 8, machines::kRecordNumbers) || !machines::VariableNumber(Record()->VariablesBase, 27, machines::kRecordNumbers))
      return E_FAIL;
    return CController::DefaultUnits(inchmm, pUnitsMacro, pUnitsExpected, pUnitsAddress);
  }
  HRESULT hr = CController::DefaultUnits(inchmm, pUnitsMacro, pUnitsExpected, pUnitsAddress);
  *pUnitsMacro = kUnitsMacro, *pUnitsAddress = kUnitsAddress;
  return hr;
}

HRESULT CHaas::DefaultVariablesAddressRange(LONG* pLow, LONG* pHigh) {
  if (pLow == nullptr || pHigh == nullptr) return E_POINTER;
  *pLow = kFirstLocalVariable, *pHigh = kLastLocalVariable;
  return S_OK;
}

HRESULT CHaas::DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) {
  return DefaultPrecisionWith(kHaasPrecisionRule, pLeftPrecision, pRightPrecision);
}

HRESULT CHaas::ProgramName(std::u16string_view progname, BSTR* pResult) {
  return ProgramNameWith(progname, kPrintDwell, pResult);
}

HRESULT CHaas::ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  const int32_t family = SettledMacroFamily();
  std::u16string out;
  if ((family & 64) == 0) {
    if (!HostText(u"ProbeRadiusID", prbfile, HostTextConstruct::kDprntText) ||
        !HostText(u"ProbeRadiusID", tipfile, HostTextConstruct::kDprntText))
      return generation::RefusedHostText(pResult);
    const int64_t psa = r.ProbeSizeAddress;
    if (family == kMacroFamilyMacroStart) {
      AppendFormat(out, "#33 = [#%d + #%d]/2.0\r\n", psa, psa + 1);
      AppendFormat(out, "DPRNT[%d*%d*%s*%s*#33[%d%d]]\r\n", generation::kRecordProbeRadius, r.MachineID, prbfile,
                   tipfile, r.LeftPrecison, r.RightPrecision);
    } else {
      AppendFormat(out, "DPRNT[%d*%d*%s*%s*#%d[%d%d]]\r\n", generation::kRecordProbeRadius, r.MachineID, prbfile,
                   tipfile, psa, r.LeftPrecison, r.RightPrecision);
    }
  }
  out += kPrintDwell;
  return ReturnBstr(pResult, out);
}

}  // namespace kolvane::dialects

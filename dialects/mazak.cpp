#include "dialects/mazak.h"

#include <memory>

#include "dialects/mazak_family.h"
#include "dialects/okuma_mazak_defaults.h"
#include "generation/probing_macros.h"
#include "interactive/correction_program_channels.h"
#include "interactive/interactive_file_mazak.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kolvane::dialects {

using platform::ReturnBstr;

CMazak::CMazak() {
  SetFamilyName(u"Mazak");
  SetMacroFamilies(machines::kMacroFamilyMacroBase);
  SetLiveUpdateDefault(1);
}

HRESULT CMazak::SetMachineDef(LONG* newVal) {
  return AttachWithOwnChannels(newVal, &MakeChannel<interactive::CInteractiveMazak>,
                               &MakeChannel<interactive::CInteractiveFileMazak>);
}

HRESULT CMazak::MakeProbingMacros(std::u16string_view macroBase, std::u16string_view settingsBase,
                                  std::u16string_view outPath, std::u16string_view LoadProbeStr,
                                  std::u16string_view EnableProbeStr, std::u16string_view DisableProbeStr) {
  return generation::MakeProbingMacros(*this, macroBase, settingsBase, outPath, LoadProbeStr, EnableProbeStr,
                                       DisableProbeStr, &mazak::MacroDirectory);
}

// ---- Default operations ----

HRESULT CMazak::DefaultMeasurePointBCTP(BSTR* pResult) { return mazak::MeasurePointTemplate(Record(), pResult); }

HRESULT CMazak::DefaultProgramSetup(BSTR* pResult) {
  return mazak::ProgramSetup(Record(), u"", false, mazak::kProbingFlagSet, pResult);
}

HRESULT CMazak::DefaultLoadProbe(INT toolNumber, BSTR* pResult) {
  return mazak::LoadProbe(Record(), u"", toolNumber, true, pResult);
}

HRESULT CMazak::DefaultToolOffset(INT, INT, INT, INT, BSTR* pResult) { return ReturnBstr(pResult, u""); }

HRESULT CMazak::DefaultDisableProbe(BSTR* pResult) {
  return mazak::DisableProbe(Record(), mazak::kProbingFlagSet, pResult);
}

HRESULT CMazak::DefaultEnableProbe(BSTR* pResult) { return mazak::EnableProbe(Record(), pResult); }

HRESULT CMazak::DefaultInchMMTest(BSTR* pResult) { return OkumaMazakInchMMTest(Record(), pResult); }

HRESULT CMazak::DefaultWorkOffsetString(BSTR* pResult) { return ReturnBstr(pResult, u""); }

HRESULT CMazak::DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) {
  return OkumaMazakUnits(inchmm, pUnitsMacro, pUnitsExpected, pUnitsAddress);
}

HRESULT CMazak::DefaultInterfaceConnection(BSTR* pConnect) { return OkumaMazakInterfaceConnection(Record(), pConnect); }

HRESULT CMazak::DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) {
  return DefaultPrecisionWith(mazak::kPrecisionRule, pLeftPrecision, pRightPrecision);
}

HRESULT CMazak::DefaultProgramFinish(BSTR* pResult) { return mazak::ProgramFinish(Record(), u"", pResult); }

// ---- Generation operations ----

HRESULT CMazak::OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) {
  const HRESULT hr = mazak::StoredPoint(Record(), high, low, index, true, pResult);
  if (hr == S_OK) EndEdgeMeasurement();
  return hr;
}

HRESULT CMazak::MoveTable(double a, double /*f*/, BSTR* pbstr) {
  if (pbstr == nullptr || Record() == nullptr) return E_POINTER;
  return mazak::MoveByMacro(Record(), mazak::TableMove(*Record(), false), a, pbstr);
}

HRESULT CMazak::MoveTables(double a, double f, INT t, BSTR* pbstr) {
  if (t == 0) return MoveTable(a, f, pbstr);
  if (pbstr == nullptr || Record() == nullptr) return E_POINTER;
  return mazak::MoveByMacro(Record(), mazak::TableMove(*Record(), true), a, pbstr);
}

HRESULT CMazak::WaitLocalVariableZero(LONG, BSTR* pVal) { return ReturnBstr(pVal, u""); }

HRESULT CMazak::DropIsNeeded(LONG* pVal) { return OneWithRecord(Record(), pVal); }

HRESULT CMazak::MeasureIntoPartNeeded(LONG* pVal) { return OneWithRecord(Record(), pVal); }

HRESULT CMazak::PointReturnType(INT* pVal) { return OneWithRecord(Record(), pVal); }

}  // namespace kolvane::dialects

/*
 * Gives fixed default texts and numbers chosen by the record's fields or, for the units defaults,
 * by inchmm alone; nothing is kept between calls. The three default functions test their pointers
 * before writing, so a refused call leaves the outputs as they were. ReturnNumberedText leaves
 * that test to its caller.
 */
#include "dialects/okuma_mazak_defaults.h"

#include "machines/machine_codes.h"
#include "platform/bstr.h"

namespace kolvane::dialects {

HRESULT OkumaMazakInterfaceConnection(const machines::MachineDefinition* record, BSTR* pConnect) {
  // Tested before the record, so a call with both pointers null answers E_FAIL, not E_POINTER.
  if (pConnect == nullptr) return E_FAIL;
  if (record == nullptr) return E_POINTER;
  switch (record->InterfaceType) {
    case machines::kInterfaceSerial: return platform::ReturnBstr(pConnect, u"COM1,9600,E,7,2");
    case machines::kInterfaceJournalFiles: return platform::ReturnBstr(pConnect, u"C:\\CNC");
    default: return platform::ReturnBstr(pConnect, u"Not Implemented");
  }
}

HRESULT OkumaMazakInchMMTest(const machines::MachineDefinition* record, BSTR* pResult) {
  if (pResult == nullptr || record == nullptr) return E_POINTER;
  return platform::ReturnBstr(pResult, record->Units != 0 ? u"G21\r\n" : u"G20\r\n");
}

HRESULT OkumaMazakUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) {
  if (pUnitsMacro == nullptr || pUnitsExpected == nullptr || pUnitsAddress == nullptr) return E_POINTER;
  *pUnitsMacro = 0;
  *pUnitsAddress = 1;
  *pUnitsExpected = inchmm != 0 ? 1.0 : 0.0;
  return S_OK;
}

HRESULT ReturnNumberedText(BSTR* pResult, const std::optional<std::u16string>& text) {
  if (!text) {
    *pResult = nullptr;
    return E_FAIL;
  }
  return platform::ReturnBstr(pResult, *text);
}

}  // namespace kolvane::dialects

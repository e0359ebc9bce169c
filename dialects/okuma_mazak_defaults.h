// What the Okuma, Mazak and Mazak Integrex dialects answer alike: their default
// connection texts (a serial line with even parity, or the journal directory), the
// units test and units defaults without a units macro, the flags that are 1 for a
// machine with a record, the labels of their offset-update handshake, and the
// answer of an operation whose text needs a number that the record cannot give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machines/machine_definition.h"
#include "platform/com.h"

namespace kolvane::dialects {

// The block labels of the offset-update handshake that ends a program: the block
// that waits for the host's answer, and the one after the update.
inline constexpr int32_t kOffsetUpdateWaitLabel = 10000;
inline constexpr int32_t kOffsetUpdateDoneLabel = 10001;

// DefaultInterfaceConnection: "COM1,9600,E,7,2" for a serial line, "C:\CNC" for
// journal files, "Not Implemented" for any other InterfaceType. E_FAIL for a null
// output, E_POINTER without a record.
HRESULT OkumaMazakInterfaceConnection(const machines::MachineDefinition* record, BSTR* pConnect);

// DefaultInchMMTest: "G21" (millimetre, Units not 0) or "G20", with its line end.
HRESULT OkumaMazakInchMMTest(const machines::MachineDefinition* record, BSTR* pResult);

// DefaultUnits: no units macro (0), units address 1, expected 1.0 when inchmm is
// not 0, else 0.0. Reads no record.
HRESULT OkumaMazakUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress);

// A flag that is 1 whenever a record is attached (DropIsNeeded, PointReturnType,
// MeasureIntoPartNeeded of these dialects). E_POINTER for a null output or without
// a record.
template <class T>
HRESULT OneWithRecord(const machines::MachineDefinition* record, T* pVal) {
  if (pVal == nullptr || record == nullptr) return E_POINTER;
  *pVal = 1;
  return S_OK;
}

// Returns text, or, when the text could not be made (a number of the record that
// cannot be read or leaves the number range), sets *pResult to null and returns
// E_FAIL. pResult must not be null.
HRESULT ReturnNumberedText(BSTR* pResult, const std::optional<std::u16string>& text);

}  // namespace kolvane::dialects

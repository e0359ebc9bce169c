// The module frame: class objects, the lock count, creation by class id and ProgID,
// and self-registration.
#pragma once

#include <string>
#include <string_view>

#include "platform/com.h"
#include "platform/registry.h"

namespace kolvane::module {

// DllGetClassObject: the cached class object of clsid (created on first request),
// as interface iid. CLASS_E_CLASSNOTAVAILABLE for a class that is not in the table.
HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out);

// DllCanUnloadNow: S_OK when no object, server lock or singleton instance lives.
HRESULT CanUnloadNow();

// CoCreateInstance over the class table, for the library's own use.
HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** out);

// CLSIDFromProgID over the class table: "Kolvane.X" or "Kolvane.X.1".
// CO_E_CLASSSTRING for any other text.
HRESULT ClassIdFromProgId(std::u16string_view progId, CLSID* out);

// Releases every cached class object and the singleton instance (module unload).
void Terminate();

// DllRegisterServer / DllUnregisterServer against a given registry; modulePath is
// the full path written for %MODULE%. Registration walks the class table in order
// and stops at the first failure, which it returns; the type library comes last.
HRESULT RegisterServer(platform::Registry& registry, const std::u16string& modulePath);
HRESULT UnregisterServer(platform::Registry& registry);

}  // namespace kolvane::module

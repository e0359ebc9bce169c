// The module's class table: every creatable class, in registration order, with its
// identity, its registration data and the function that makes an instance.
#pragma once

#include <span>
#include <string_view>

#include "platform/com.h"

namespace kolvane::module {

// Makes an instance; outer is the controlling object of an aggregate or nullptr.
using CreateInstanceFn = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

struct ClassEntry {
  std::u16string_view name;         // "Generic": ProgIDs are "Kolvane.<name>" and "Kolvane.<name>.1"
  const CLSID* clsid;
  int scriptResource;               // number of the class's registration script
  std::u16string_view description;  // "Generic Class"
  bool programmable;                // registration also writes the empty "Programmable" key
  bool aggregable;                  // may be created inside an aggregate
  bool singleton;                   // one shared instance per process
  CreateInstanceFn create;          // nullptr: the class is not available in this build
};

// The table, in its fixed order: Generic, MakeCtrlr, ProgSink, Focas, Focas15,
// Focas16, Focas15i, Focas15ie, Focas30ie, Focas30i, FocasTest, SiemensTcpClient.
std::span<const ClassEntry> ClassTable();

// The entry for clsid, or nullptr.
const ClassEntry* FindClass(REFCLSID clsid);

// The entry whose ProgID ("Kolvane.X" or "Kolvane.X.1") is progId, or nullptr.
const ClassEntry* FindClassByProgId(std::u16string_view progId);

}  // namespace kolvane::module

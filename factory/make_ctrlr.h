// CMakeCtrlr: the MakeCtrlr COM object, which hands the host a ready controller
// (a Generic object) for a machine definition record or a machine id.
#pragma once

#include <span>

#include "contract/interfaces.h"
#include "platform/com_object.h"

namespace kolvane::factory {

class CMakeCtrlr : public IMakeCtrlr {
 public:
  static std::span<const platform::InterfaceEntry> Interfaces();

  // Creates a Generic object through the class table and builds its controller for
  // the record. E_FAIL for a null output; on failure nothing is handed out.
  HRESULT STDMETHODCALLTYPE GetController(LONG* pD, IDefaults** ppUnk) override;
  // Loads the machine with MachineID == ID from the settings store (the Generic
  // object owns the loaded record) and proceeds as GetController. E_FAIL when no
  // machine has that id.
  HRESULT STDMETHODCALLTYPE GetControllerById(LONG ID, IDefaults** ppUnk) override;
};

HRESULT CreateMakeCtrlr(IUnknown* outer, REFIID iid, void** out);

}  // namespace kolvane::factory

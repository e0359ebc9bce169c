/*
 * Builds ready-to-use controllers and hands them out as IDefaults. Both factory methods refuse a
 * null output pointer and end in MakeGeneric: GetController passes the caller's record straight
 * through, while GetControllerById first loads one by id and passes its ownership along. The new
 * object is handed out only after its controller class has been set.
 */
#include "factory/make_ctrlr.h"

#include <memory>

#include "factory/generic.h"
#include "machines/machine_definition.h"
#include "machines/machine_store.h"

namespace kolvane::factory {

using machines::AddressOf;
using machines::LoadMachineDefinitionById;
using machines::MachineDefinition;
using platform::ComPtr;

namespace {

// Creates a Generic object, optionally gives it ownership of record, and builds
// its controller. On success *out holds the object's IDefaults.
HRESULT MakeGeneric(LONG* record, std::unique_ptr<MachineDefinition> owned, IDefaults** out) {
  ComPtr<IDefaults> defaults;
  HRESULT hr = CreateGeneric(nullptr, IID_IDefaults, defaults.out_void());
  if (FAILED(hr)) return hr;
  ComPtr<IController> controller = defaults.As<IController>();
  if (!controller) return E_FAIL;
  if (owned) {
    ComPtr<IGenericRecordOwner> owner = defaults.As<IGenericRecordOwner>();
    if (!owner || FAILED(owner->AdoptRecord(owned.get()))) return E_FAIL;
    // Released only once AdoptRecord has succeeded; on the failure return above, the unique_ptr
    // still frees the record.
    owned.release();  // now the object's
  }
  hr = controller->SetControllerClass(record);
  if (hr == S_OK) *out = defaults.detach();
  return hr;
}

}  // namespace

std::span<const platform::InterfaceEntry> CMakeCtrlr::Interfaces() {
  static constexpr platform::InterfaceEntry table[] = {KV_INTERFACE(CMakeCtrlr, IMakeCtrlr)};
  return table;
}

HRESULT CMakeCtrlr::GetController(LONG* pD, IDefaults** ppUnk) {
  if (ppUnk == nullptr) return E_FAIL;
  return MakeGeneric(pD, nullptr, ppUnk);
}

HRESULT CMakeCtrlr::GetControllerById(LONG ID, IDefaults** ppUnk) {
  if (ppUnk == nullptr) return E_FAIL;
  auto record = std::make_unique<MachineDefinition>();
  if (!LoadMachineDefinitionById(ID, *record)) return E_FAIL;
  // Taken in its own statement because the evaluation order of call arguments is unspecified:
  // record.get() could otherwise run after the move and yield null.
  LONG* address = AddressOf(record.get());
  return MakeGeneric(address, std::move(record), ppUnk);
}

HRESULT CreateMakeCtrlr(IUnknown* outer, REFIID iid, void** out) {
  return platform::CreateNonAggregable<CMakeCtrlr>(outer, iid, out);
}

}  // namespace kolvane::factory

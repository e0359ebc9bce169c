/*
 * Hands out class objects and instances by looking classes up in the class table. Each table entry
 * has a slot for its factory, filled on first request under a mutex and reused until Terminate
 * empties it. CreateInstance takes the same path and keeps the factory for one call. A request
 * after Terminate builds a new factory.
 */
#include "module/module.h"

#include <array>
#include <mutex>

#include "module/class_factory.h"
#include "module/class_table.h"
#include "platform/com_object.h"
#include "platform/text.h"

namespace kolvane::module {

namespace {

class ModuleState {
 public:
  ~ModuleState() { Terminate(); }

  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    const ClassEntry* entry = FindClass(clsid);
    if (entry == nullptr || entry->create == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    ClassFactory* factory;
    {
      std::lock_guard lock(mutex_);
      // The entry's position is its slot, so the fourth entry uses slot 3 and the table may hold
      // at most kMaxClasses entries.
      size_t index = static_cast<size_t>(entry - ClassTable().data());
      if (factories_[index] == nullptr)
        factories_[index] = entry->singleton ? new SingletonClassFactory(*entry) : new ClassFactory(*entry);
      factory = factories_[index];
      // Taken under the lock, so a concurrent Terminate cannot free the factory before
      // QueryInterface runs.
      factory->AddRef();
    }
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
  }

  void Terminate() {
    std::array<ClassFactory*, kMaxClasses> factories{};
    {
      std::lock_guard lock(mutex_);
      factories.swap(factories_);
    }
    // Runs with the lock dropped, so a factory that calls back into this state does not deadlock.
    for (ClassFactory* f : factories)
      if (f) {
        f->Shutdown();
        f->Release();
      }
  }

 private:
  static constexpr size_t kMaxClasses = 16;
  std::mutex mutex_;
  std::array<ClassFactory*, kMaxClasses> factories_{};
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

}  // namespace

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) { return State().GetClassObject(clsid, iid, out); }

HRESULT CanUnloadNow() { return platform::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  // An unavailable class gets the code CoCreateInstance gives for an unregistered one.
  if (FAILED(hr)) return hr == CLASS_E_CLASSNOTAVAILABLE ? REGDB_E_CLASSNOTREG : hr;
  hr = factory->CreateInstance(outer, iid, out);
  factory->Release();
  return hr;
}

HRESULT ClassIdFromProgId(std::u16string_view progId, CLSID* out) {
  if (out == nullptr) return E_POINTER;
  const ClassEntry* entry = FindClassByProgId(progId);
  if (entry == nullptr) return CO_E_CLASSSTRING;
  *out = *entry->clsid;
  return S_OK;
}

void Terminate() { State().Terminate(); }

}  // namespace kolvane::module

/*
 * Turns a class table entry into objects on request: the arguments are checked here, then the
 * entry's create function does the work. The singleton variant calls it once, keeps the instance
 * and answers later requests through QueryInterface on it.
 */
#include "module/class_factory.h"

#include "platform/com_object.h"

namespace kolvane::module {

HRESULT ClassFactory::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory)) {
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG ClassFactory::AddRef() { return ++refs_; }

// The cache's reference is dropped only at termination, which deletes the object.
ULONG ClassFactory::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer != nullptr && !entry_.aggregable) return CLASS_E_NOAGGREGATION;
  if (entry_.create == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  return entry_.create(outer, iid, out);
}

HRESULT ClassFactory::LockServer(BOOL lock) {
  if (lock)
    platform::LockModule();
  else
    platform::UnlockModule();
  return S_OK;
}

HRESULT SingletonClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (entry_.create == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  std::lock_guard lock(mutex_);
  if (instance_ == nullptr) {
    // Asks for IID_IUnknown rather than iid, so the kept pointer does not depend on what the first
    // caller wanted; the reference gained here belongs to the factory until Shutdown.
    HRESULT hr = entry_.create(nullptr, IID_IUnknown, reinterpret_cast<void**>(&instance_));
    if (FAILED(hr)) {
      instance_ = nullptr;
      return hr;
    }
  }
  return instance_->QueryInterface(iid, out);
}

void SingletonClassFactory::Shutdown() {
  IUnknown* instance;
  {
    std::lock_guard lock(mutex_);
    instance = instance_;
    instance_ = nullptr;
  }
  // Released after the lock is dropped, because the instance's destructor may run here and would
  // deadlock if it came back to this factory.
  if (instance) instance->Release();
}

}  // namespace kolvane::module

// Reference counting, QueryInterface and aggregation for the library's objects.
//
// A class lists its interfaces once, in a table:
//
//   class CGeneric : public IDefaults, public IController2, ... {
//    public:
//     static std::span<const InterfaceEntry> Interfaces() {
//       static constexpr InterfaceEntry table[] = {
//           KV_INTERFACE(CGeneric, IDefaults), KV_INTERFACE(CGeneric, IController2),
//           KV_INTERFACE_AS(CGeneric, IController, IController2), ...};
//       return table;
//     }
//   };
//
// and is instantiated as ComObject<CGeneric>, which implements the IUnknown members
// of every interface from that table. The first entry answers for IUnknown (the
// object's identity). Each live ComObject holds one module lock.
#pragma once

#include <atomic>
#include <new>
#include <span>
#include <utility>

#include "platform/com.h"
#include "platform/interface_id.h"

namespace kolvane::platform {

struct InterfaceEntry {
  const IID* iid;
  void* (*cast)(void* object);  // object is the implementing class
};

#define KV_INTERFACE(Class, Iface)                                                                \
  ::kolvane::platform::InterfaceEntry {                                                            \
    &::kolvane::platform::IidOf<Iface>(),                                                          \
        [](void* p) -> void* { return static_cast<Iface*>(static_cast<Class*>(p)); }               \
  }
// An interface reached through a derived one (IController through IController2).
#define KV_INTERFACE_AS(Class, Iface, Via)                                                        \
  ::kolvane::platform::InterfaceEntry {                                                            \
    &::kolvane::platform::IidOf<Iface>(),                                                          \
        [](void* p) -> void* { return static_cast<Iface*>(static_cast<Via*>(static_cast<Class*>(p))); } \
  }

// The module's lock count: live objects plus server locks. DllCanUnloadNow reads it.
void LockModule();
void UnlockModule();
long ModuleLockCount();

// Looks iid up in the table; returns the interface pointer or nullptr.
void* FindInterface(void* object, std::span<const InterfaceEntry> table, REFIID iid);

template <class T>
class ComObject final : public T {
 public:
  template <class... Args>
  explicit ComObject(IUnknown* outer, Args&&... args) : T(std::forward<Args>(args)...), inner_(this) {
    outer_ = outer != nullptr ? outer : static_cast<IUnknown*>(&inner_);
    LockModule();
  }
  ~ComObject() { UnlockModule(); }

  // Creates an instance and returns interface iid of it through out. With an outer
  // object the instance is aggregated, and only IUnknown may be asked for (the
  // inner, non-delegating one). The new object is released again on failure.
  template <class... Args>
  static HRESULT Create(IUnknown* outer, REFIID iid, void** out, Args&&... args) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr && !IsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
    auto* object = new (std::nothrow) ComObject(outer, std::forward<Args>(args)...);
    if (object == nullptr) return E_OUTOFMEMORY;
    object->inner_.AddRef();
    HRESULT hr = object->inner_.QueryInterface(iid, out);
    object->inner_.Release();
    return hr;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return outer_->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return outer_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return outer_->Release(); }

  // The object's own IUnknown (the non-delegating one when aggregated).
  IUnknown* InnerUnknown() { return &inner_; }

 private:
  struct Inner final : IUnknown {
    explicit Inner(ComObject* self) : self_(self) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
      if (out == nullptr) return E_POINTER;
      if (IsEqualGUID(iid, IID_IUnknown)) {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
      }
      void* found = FindInterface(static_cast<T*>(self_), T::Interfaces(), iid);
      if (found == nullptr) {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      *out = found;
      self_->AddRef();  // through the outer object when aggregated
      return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
      ULONG left = --refs_;
      if (left == 0) delete self_;
      return left;
    }
    ComObject* self_;
    std::atomic<ULONG> refs_{0};
  };

  Inner inner_;
  IUnknown* outer_;
};

// Creates T when no outer object is offered; any outer object is refused.
template <class T, class... Args>
HRESULT CreateNonAggregable(IUnknown* outer, REFIID iid, void** out, Args&&... args) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  return ComObject<T>::Create(nullptr, iid, out, std::forward<Args>(args)...);
}

template <class T, class... Args>
HRESULT CreateAggregable(IUnknown* outer, REFIID iid, void** out, Args&&... args) {
  return ComObject<T>::Create(outer, iid, out, std::forward<Args>(args)...);
}

// A counted reference to an interface.
template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(I* p) : p_(p) {  // takes a new reference
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }
  static ComPtr Adopt(I* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  I** out() {
    Reset();
    return &p_;
  }
  void** out_void() { return reinterpret_cast<void**>(out()); }
  I* detach() { return std::exchange(p_, nullptr); }
  template <class J>
  ComPtr<J> As() const {
    ComPtr<J> other;
    if (p_) p_->QueryInterface(IidOf<J>(), other.out_void());
    return other;
  }

 private:
  I* p_ = nullptr;
};

}  // namespace kolvane::platform

// The class objects of the module. A class object lives from its first request to
// the termination of the module and does not hold a module lock itself, so that a
// host that keeps one cached can still unload the library once its objects are gone.
#pragma once

#include <atomic>
#include <mutex>

#include "module/class_table.h"
#include "platform/com.h"

namespace kolvane::module {

class ClassFactory : public IClassFactory {
 public:
  explicit ClassFactory(const ClassEntry& entry) : entry_(entry) {}
  virtual ~ClassFactory() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

  // Drops what the class object keeps alive (the singleton's instance); module unload.
  virtual void Shutdown() {}

 protected:
  const ClassEntry& entry_;

 private:
  std::atomic<ULONG> refs_{1};  // the module's cache holds the first reference
};

// The class object of a singleton class: the first request creates the instance,
// every later request hands out that same instance until the module terminates.
class SingletonClassFactory final : public ClassFactory {
 public:
  using ClassFactory::ClassFactory;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  void Shutdown() override;

 private:
  std::mutex mutex_;
  IUnknown* instance_ = nullptr;
};

}  // namespace kolvane::module

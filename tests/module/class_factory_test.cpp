// Creation rules of the class objects, proved with a small class of the test's own.
#include <gtest/gtest.h>

#include "module/class_factory.h"
#include "module/class_table.h"
#include "contract/interfaces.h"
#include "module/module.h"
#include "contract/class_ids.h"
#include "platform/com_object.h"

using namespace kolvane;
using module::ClassEntry;

namespace {

class CProbe : public ICncAutomation {
 public:
  static std::span<const platform::InterfaceEntry> Interfaces() {
    static constexpr platform::InterfaceEntry table[] = {KV_INTERFACE(CProbe, ICncAutomation)};
    return table;
  }
  HRESULT STDMETHODCALLTYPE put_ProgramState(LONG v) override { state = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE put_Error(LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE put_Result(LONG) override { return S_OK; }
  LONG state = 0;
};

HRESULT CreateProbe(IUnknown* outer, REFIID iid, void** out) {
  return platform::CreateAggregable<CProbe>(outer, iid, out);
}

// An outer object that delegates everything but its own identity to the inner one.
class Outer : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    return inner->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  IUnknown* inner = nullptr;
  ULONG refs = 1;
};

ClassEntry Entry(bool aggregable, bool singleton) {
  return {u"Probe", &CLSID_Generic, 999, u"Probe Class", false, aggregable, singleton, &CreateProbe};
}

TEST(ClassFactory, RefusesAnOuterObjectUnlessAggregable) {
  ClassEntry entry = Entry(false, false);
  auto* factory = new module::ClassFactory(entry);
  Outer outer;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  factory->Release();
}

TEST(ClassFactory, AggregatedObjectDelegatesToItsOuter) {
  ClassEntry entry = Entry(true, false);
  auto* factory = new module::ClassFactory(entry);
  long locks = platform::ModuleLockCount();
  Outer outer;
  IUnknown* inner = nullptr;
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
  outer.inner = inner;
  EXPECT_EQ(platform::ModuleLockCount(), locks + 1);
  ICncAutomation* automation = nullptr;
  ASSERT_EQ(inner->QueryInterface(IID_ICncAutomation, reinterpret_cast<void**>(&automation)), S_OK);
  EXPECT_EQ(outer.refs, 2u);  // the interface's reference went to the outer object
  IUnknown* identity = nullptr;
  ASSERT_EQ(automation->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, &outer);  // identity is the outer object's
  identity->Release();
  automation->Release();
  // Only IUnknown may be asked for when aggregating.
  void* other = nullptr;
  EXPECT_EQ(factory->CreateInstance(&outer, IID_ICncAutomation, &other), E_NOINTERFACE);
  inner->Release();
  EXPECT_EQ(platform::ModuleLockCount(), locks);
  factory->Release();
}

TEST(ClassFactory, SingletonHandsOutOneInstance) {
  ClassEntry entry = Entry(false, true);
  auto* factory = new module::SingletonClassFactory(entry);
  long locks = platform::ModuleLockCount();
  ICncAutomation* a = nullptr;
  ICncAutomation* b = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICncAutomation, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICncAutomation, reinterpret_cast<void**>(&b)), S_OK);
  EXPECT_EQ(a, b);
  a->Release();
  b->Release();
  // The instance outlives its clients until the module terminates.
  EXPECT_EQ(platform::ModuleLockCount(), locks + 1);
  factory->Shutdown();
  EXPECT_EQ(platform::ModuleLockCount(), locks);
  factory->Release();
}

TEST(ClassTable, OrderAndRules) {
  const char16_t* order[] = {u"Generic",  u"MakeCtrlr", u"ProgSink",  u"Focas",     u"Focas15",   u"Focas16",
                             u"Focas15i", u"Focas15ie", u"Focas30ie", u"Focas30i",  u"FocasTest", u"SiemensTcpClient"};
  auto table = module::ClassTable();
  ASSERT_EQ(table.size(), std::size(order));
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].name, order[i]);
    bool aggregable = table[i].name == u"Focas15" || table[i].name == u"Focas16" || table[i].name == u"SiemensTcpClient";
    EXPECT_EQ(table[i].aggregable, aggregable) << i;
    EXPECT_EQ(table[i].singleton, table[i].name == u"FocasTest") << i;
  }
  EXPECT_EQ(module::FindClassByProgId(u"Kolvane.Focas15.1"), &table[4]);
  EXPECT_EQ(module::FindClassByProgId(u"Kolvane.AppSink"), nullptr);
  CLSID clsid;
  EXPECT_EQ(module::ClassIdFromProgId(u"Kolvane.SiemensTcpClient", &clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_SiemensTcpClient));
  EXPECT_EQ(module::ClassIdFromProgId(u"Other.Generic", &clsid), CO_E_CLASSSTRING);
}

TEST(ClassTable, UnknownAndDeclaredOnlyClassesAreNotAvailable) {
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(module::GetClassObject(CLSID_AppSink, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(module::GetClassObject(IID_IDefaults, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "abi_consumer_host.h"

using namespace host;

// The members of IController that this host calls, in type-library order after
// IUnknown; IController2 starts with the same ten. Declared outside the anonymous
// namespace: the compiler would take an interface nobody in this file implements
// for one nobody implements at all.
namespace host {
struct IController : IUnknown {
  virtual HRESULT SetMachineDef(int32_t*) = 0;
  virtual HRESULT SetControllerClass(int32_t*) = 0;
  virtual HRESULT SetChannel(int32_t*) = 0;
  virtual HRESULT get_MacroTypes(int32_t*) = 0;
  virtual HRESULT put_MacroType(int32_t) = 0;
  virtual HRESULT get_ProbingAxes(int32_t*) = 0;
  virtual HRESULT get_AllowedChannelTypes(int32_t*) = 0;
  virtual HRESULT GetChannelTypes(int32_t, int32_t*) = 0;
  virtual HRESULT GetMachineDef(int32_t**) = 0;
  virtual HRESULT GetControllerClass(int32_t*) = 0;
};
}  // namespace host


namespace {

class Consumer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(lib.handle || lib.Load(KOLVANE_LIBRARY_PATH)) << host_loader::LastError(); }
  static Library lib;
};
Library Consumer::lib;

TEST_F(Consumer, ExportsOnlyTheBinaryInterface) {
  for (const char* name : {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer",
                           "SysAllocString", "SysAllocStringLen", "SysFreeString", "SysStringLen",
                           "KolvaneSetMessageHandler", "KolvaneSetHostString"})
    EXPECT_NE(host_loader::Symbol(lib.handle, name), nullptr) << name;
  // Internal symbols and the static Tcl stubs stay inside.
  EXPECT_EQ(host_loader::Symbol(lib.handle, "tclStubsPtr"), nullptr);
  EXPECT_EQ(host_loader::Symbol(lib.handle, "_ZN7kolvane8platform17FormatGuidNarrowERK4GUID"), nullptr);
}

TEST_F(Consumer, StringsHaveTheWindowsLayout) {
  char16_t* b = lib.SysAllocStringLen(u"abcd", 3);
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<char*>(b) - 4, 4);
  EXPECT_EQ(bytes, 6u);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(lib.Text(b), u"abc");
  EXPECT_EQ(lib.SysStringLen(nullptr), 0u);
}

TEST_F(Consumer, UnknownAndDeclaredOnlyClasses) {
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(lib.DllGetClassObject(&CLSID_AppSink, &IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  GUID other = IID_IUnknown;
  EXPECT_EQ(lib.DllGetClassObject(&other, &IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(lib.DllCanUnloadNow(), S_OK);
}

TEST_F(Consumer, CreatesObjectsAndMovesBetweenTheirInterfaces) {
  IUnknown* generic = nullptr;
  ASSERT_EQ(lib.Create(CLSID_Generic, IID_IDefaultsId, reinterpret_cast<void**>(&generic)), S_OK);
  EXPECT_EQ(lib.DllCanUnloadNow(), S_FALSE);  // an object lives
  IController* two = nullptr;
  ASSERT_EQ(generic->QueryInterface(&IID_IController2Id, reinterpret_cast<void**>(&two)), S_OK);
  IController* one = nullptr;
  ASSERT_EQ(two->QueryInterface(&IID_IControllerId, reinterpret_cast<void**>(&one)), S_OK);
  // IController's members through IController2 reach the same implementation.
  int32_t viaOne = 0, viaTwo = 0;
  EXPECT_EQ(one->GetChannelTypes(13, &viaOne), S_OK);
  EXPECT_EQ(two->GetChannelTypes(13, &viaTwo), S_OK);
  EXPECT_EQ(viaOne, 48);
  EXPECT_EQ(viaTwo, 48);
  // One identity whatever interface is asked.
  IUnknown* id1 = nullptr;
  IUnknown* id2 = nullptr;
  one->QueryInterface(&IID_IUnknown, reinterpret_cast<void**>(&id1));
  two->QueryInterface(&IID_IUnknown, reinterpret_cast<void**>(&id2));
  EXPECT_EQ(id1, id2);
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(generic->QueryInterface(&IID_IFocasId, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  for (IUnknown* p : {static_cast<IUnknown*>(one), static_cast<IUnknown*>(two), id1, id2}) p->Release();
  EXPECT_EQ(generic->Release(), 0u);
  EXPECT_EQ(lib.DllCanUnloadNow(), S_OK);
}

// A controlling object that hands everything but its identity to the inner object.
struct Outer : IUnknown {
  HRESULT QueryInterface(const GUID* iid, void** out) override {
    if (std::memcmp(iid, &IID_IUnknown, sizeof(GUID)) == 0) {
      *out = this;
      return S_OK;
    }
    return inner->QueryInterface(iid, out);
  }
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  IUnknown* inner = nullptr;
};

TEST_F(Consumer, OnlyTheAggregableClassesJoinAnAggregate) {
  Outer outer;
  void* out = nullptr;
  EXPECT_EQ(lib.Create(CLSID_Generic, IID_IUnknown, &out, &outer), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(lib.Create(CLSID_MakeCtrlr, IID_IUnknown, &out, &outer), CLASS_E_NOAGGREGATION);
  for (const GUID& clsid : {CLSID_SiemensTcpClient, CLSID_Focas15}) {
    IUnknown* inner = nullptr;
    ASSERT_EQ(lib.Create(clsid, IID_IUnknown, reinterpret_cast<void**>(&inner), &outer), S_OK);
    outer.inner = inner;
    EXPECT_EQ(inner->Release(), 0u);
  }
  EXPECT_EQ(lib.DllCanUnloadNow(), S_OK);
}

// Last of the suite: the singleton lives until the module terminates.
TEST_F(Consumer, ZFocasTestIsOneObjectThatKeepsTheModuleLoaded) {
  IUnknown* a = nullptr;
  IUnknown* b = nullptr;
  ASSERT_EQ(lib.Create(CLSID_FocasTest, IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(lib.Create(CLSID_FocasTest, IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
  EXPECT_EQ(a, b);
  a->Release();
  b->Release();
  EXPECT_EQ(lib.DllCanUnloadNow(), S_FALSE);
}

TEST_F(Consumer, RegistersIntoTheRegistryFile) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kolvane-abi-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string file = (dir / "registry").string();
  setenv("KOLVANE_REGISTRY", file.c_str(), 1);
  ASSERT_EQ(lib.DllRegisterServer(), S_OK);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string path = fs::canonical(KOLVANE_LIBRARY_PATH).string();
  EXPECT_NE(text.str().find("[CLSID\\{A47C75C8-7F4C-4BA9-8D41-FEEE5B81ECC6}\\InprocServer32]"), std::string::npos);
  EXPECT_NE(text.str().find("\"ThreadingModel\"=\"Apartment\""), std::string::npos);
  EXPECT_NE(text.str().find(path), std::string::npos) << text.str().substr(0, 400);
  ASSERT_EQ(lib.DllUnregisterServer(), S_OK);
  std::ifstream again(file);
  std::stringstream after;
  after << again.rdbuf();
  EXPECT_EQ(after.str().find("Kolvane.Generic"), std::string::npos);
  unsetenv("KOLVANE_REGISTRY");
  fs::remove_all(dir);
}

}  // namespace

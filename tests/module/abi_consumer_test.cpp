#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "abi_consumer_host.h"

using namespace host;

namespace {

class Consumer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(lib.handle || lib.Load(KOLVANE_LIBRARY_PATH)) << dlerror(); }
  static Library lib;
};
Library Consumer::lib;

TEST_F(Consumer, ExportsOnlyTheBinaryInterface) {
  EXPECT_EQ(dlsym(lib.handle, "DllGetClassObject") != nullptr, true);
  // Internal symbols and the static Tcl stubs stay inside.
  EXPECT_EQ(dlsym(lib.handle, "tclStubsPtr"), nullptr);
  EXPECT_EQ(dlsym(lib.handle, "_ZN7kolvane8platform17FormatGuidNarrowERK4GUID"), nullptr);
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

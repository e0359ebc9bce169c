// Tcl loaded at run time from inside libkolvane.so (kolvane.dll on Windows): the
// library carries its stubs binding hidden, binds the stubs table itself and runs
// the probing-macro scripts for a host that knows only the binary interface.
#include <gtest/gtest.h>

#include "machines/machine_definition.h"
#include "contract/class_ids.h"
#include "contract/interfaces.h"
#include "platform/dynamic_library.h"
#include "tcl_test_support.h"

namespace kolvane::scripting {
namespace {

using namespace testing;

TEST(LibraryTest, RunsTheMacroScriptsThroughTheBinaryInterface) {
  KOLVANE_NEEDS_TCL();
  // The library stays loaded for the rest of the process, as a host keeps it (the
  // sanitizers' bookkeeping of its types would be left pointing nowhere).
  static platform::DynamicLibrary* const library = new platform::DynamicLibrary;
  ASSERT_TRUE(library->Open(KOLVANE_LIBRARY_PATH)) << library->error();
  EXPECT_EQ(library->Symbol("tclStubsPtr"), nullptr);
  EXPECT_EQ(library->Symbol("Tcl_InitStubs"), nullptr);
  auto getClassObject = library->Function<HRESULT (*)(const GUID*, const GUID*, void**)>("DllGetClassObject");
  // The strings of the binary interface: the library's own on POSIX, the system's
  // (oleaut32) on Windows, as a host gets them there.
  // Made only where it is used: elsewhere the optimiser drops the unused pointer and
  // the sanitizer reports the object as leaked.
  const platform::DynamicLibrary* strings = library;
  if constexpr (test_support::kWindows) {
    static platform::DynamicLibrary* const system = new platform::DynamicLibrary;
    ASSERT_TRUE(system->Open("oleaut32.dll")) << system->error();
    strings = system;
  }
  auto allocString = strings->Function<BSTR (*)(const char16_t*)>("SysAllocString");
  auto freeString = strings->Function<void (*)(BSTR)>("SysFreeString");
  ASSERT_TRUE(getClassObject && allocString && freeString);

  TempDir dir;
  const std::filesystem::path scripts = dir.path() / "Fanuc";
  WriteTclLibrary(scripts);
  WriteText(scripts / "KestrowFanucHeader.tcl", "");
  WriteText(scripts / "KestrowFanuc.tcl",
            "set f [open $FILENAME w]; puts -nonewline $f \"$MACHINENAME $MVARSBASE $PERSVAR\"; close $f\n");

  IClassFactory* factory = nullptr;
  ASSERT_EQ(getClassObject(&CLSID_Generic, &IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IController* controller = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IController, reinterpret_cast<void**>(&controller)), S_OK);
  factory->Release();
  machines::MachineDefinition record;
  record.MachineName = u"Cell 4";
  record.VariablesBase = 500;
  ASSERT_EQ(controller->SetControllerClass(machines::AddressOf(&record)), S_OK);
  IGenerate* generate = nullptr;
  ASSERT_EQ(controller->QueryInterface(IID_IGenerate, reinterpret_cast<void**>(&generate)), S_OK);

  BSTR macroBase = allocString(u"7000"), settingsBase = allocString(u"600");
  BSTR outPath = allocString((dir.path().u16string() + u"/").c_str());
  EXPECT_EQ(generate->MakeProbingMacros(macroBase, settingsBase, outPath, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(ReadText(scripts / "KestrowFanuc.cnc"), "Cell 4 500 600");
  freeString(macroBase), freeString(settingsBase), freeString(outPath);
  generate->Release();
  controller->Release();
}

}  // namespace
}  // namespace kolvane::scripting

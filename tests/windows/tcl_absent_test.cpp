// Windows without "tcl84.dll" on the search path: everything that needs Tcl fails
// as an ordinary result, nothing of Tcl is called and no message is shown, while
// the rest of the library works.
#include <gtest/gtest.h>

#include <cstdlib>

#include "generation/controller.h"
#include "machines/machine_definition.h"
#include "platform/dynamic_library.h"
#include "platform/user_message.h"
#include "dialects/scripted.h"
#include "scripting/tcl_interpreter.h"
#include "scripting/tcl_runtime.h"

using namespace kolvane;

namespace {

class WithoutTcl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library is looked up by its Windows name, not by an override.
    _putenv_s("KOLVANE_TCL_LIBRARY", "");
    ASSERT_EQ(scripting::TclLibraryName(), "tcl84.dll");
    platform::DynamicLibrary probe;
    if (probe.Open("tcl84.dll")) GTEST_SKIP() << "tcl84.dll is installed on this machine";
  }
  platform::UserMessageCapture messages_;
};

TEST_F(WithoutTcl, InterpreterLoadsNothing) {
  scripting::TclInterpreter tcl;
  EXPECT_EQ(tcl.Load(std::u16string_view(u"C:\\Kolvane\\NcControllers")), scripting::TclLoad::kNoTcl);
  EXPECT_FALSE(tcl.HasInterpreter());
  EXPECT_EQ(tcl.Eval("set x 1"), 1);
  EXPECT_EQ(tcl.GetVar("x"), nullptr);
  EXPECT_STREQ(tcl.Result(), "");
  EXPECT_TRUE(messages_.messages().empty());
}

TEST_F(WithoutTcl, MacroGenerationFailsWithoutAMessage) {
  machines::MachineDefinition record;
  generation::CController controller;
  ASSERT_EQ(controller.SetMachineDef(machines::AddressOf(&record)), S_OK);
  EXPECT_EQ(controller.MakeProbingMacros(u"7000", u"600", u"C:\\Kolvane\\Macros\\", u"T1", u"M19", u"M20"), E_FAIL);
  EXPECT_TRUE(messages_.messages().empty());
}

TEST_F(WithoutTcl, ScriptedControllerRefusesItsMachineWithOneMessage) {
  machines::MachineDefinition record;
  record.MachineName = u"Mill 1";
  record.ProgramDir = u"C:\\Kolvane";
  dialects::CScripted controller(&record);
  EXPECT_EQ(controller.SetMachineDef(machines::AddressOf(&record)), E_FAIL);
  ASSERT_EQ(messages_.messages().size(), 1u);
  // The machine name and a blank: there is no interpreter whose result could follow.
  EXPECT_EQ(messages_.messages()[0].text, u"Mill 1 ");
}

TEST(WindowsLibraryLoading, MissingLibraryIsAnOrdinaryFailure) {
  platform::DynamicLibrary library;
  EXPECT_FALSE(library.Open("kolvane-absent-library.dll"));
  EXPECT_FALSE(library.IsOpen());
  EXPECT_NE(library.error().find("kolvane-absent-library.dll"), std::string::npos) << library.error();
  EXPECT_EQ(library.Symbol("Tcl_CreateInterp"), nullptr);
  // A library of the system loads by its bare name and yields its exports.
  ASSERT_TRUE(library.Open("oleaut32.dll")) << library.error();
  EXPECT_NE(library.Symbol("SysAllocString"), nullptr);
  EXPECT_EQ(library.Symbol("NoSuchExport"), nullptr);
}

}  // namespace

// A host on Linux, end to end: a machine in the settings file, "CNC_REMOTE.TXT"
// naming the installation directory, MakeCtrlr::GetControllerById, and a small but
// complete FANUC-style program generated through the interfaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host_interfaces.h"
#include "machines/machine_definition.h"
#include "tests/support/host_home.h"
#include "tests/support/portable.h"

namespace fs = std::filesystem;
// Inside namespace host, the host's own declarations win over the library's.
namespace host {
namespace {

// A millimetre machine with id 7 on a serial link, next to the test machine that
// the default database holds.
kolvane::machines::MachineDefinition Mill7() {
  // Fields not set here keep the defaults of MachineDefinition. In the command strings the %
  // letters are places for values: MoveString with the point 10, 20, 5 and speed 500 becomes
  // G65P9810X10.000Y20.000Z5.000F500.0.
  kolvane::machines::MachineDefinition r;
  r.MachineID = 7;
  r.MachineName = u"Mill 7";
  r.Units = 1;
  r.InterfaceType = 1;
  r.ConnectionText = u"COM2,9600,N,8,1";
  // The strings below end in \r\n, but with this setting UpdateLineTerminator gives lines ending
  // in \n alone, which is what the expected program holds.
  r.LineTerminater = 0;
  r.LoadProbeString = u"T1M06\r\n";
  r.EnableProbeString = u"G65P9832\r\n";
  r.DisableProbeString = u"G65P9833\r\n";
  r.MoveString = u"G65P9810X%xY%yZ%zF%v\r\n";
  r.MoveUnprotectedString = u"G00X%xY%yZ%z\r\n";
  r.ReqMeasString = u"G65P9811X%xY%yZ%zF%v\r\n";
  // Takes the approach in polar form: %r is the length of the direction vector in the plane and %a
  // its angle from X. The vector (0, 12.5) gives R12.500A90.000.
  r.ReqMeasStringXY = u"G65P9814X%xY%yR%rA%a\r\n";
  r.ReqMeasStringZ = u"G65P9811Z%zF%v\r\n";
  return r;
}

class ModelHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // The home is a member and so is complete before SetUp runs. A failed ASSERT here keeps the
    // test body from running without settings or library.
    ASSERT_TRUE(home_.ok());
    ASSERT_TRUE(lib_.Load(KOLVANE_LIBRARY_PATH)) << host_loader::LastError();
  }
  // Appends the block that the call just returned in t_, as the host does: through
  // UpdateLineTerminator.
  void Add(HRESULT hr) {
    // The generating call is the argument and is evaluated first, so t_ already holds its block
    // when this line runs.
    ASSERT_EQ(hr, S_OK);
    BSTR line = nullptr;
    ASSERT_EQ(generate_->UpdateLineTerminator(t_, &line), S_OK);
    program_ += lib_.Text(line);
    lib_.SysFreeString(t_);
    // Cleared after the release so that the next call starts from null and the freed pointer is
    // not used again.
    t_ = nullptr;
  }

  // Declared before lib_, so the settings directory exists before the library object and is
  // removed after it.
  kolvane::test_support::HostHome home_{"kolvane-model-host-", {Mill7()}};
  Library lib_;
  IGenerate* generate_ = nullptr;
  std::u16string program_;
  BSTR t_ = nullptr;
};

TEST_F(ModelHost, GeneratesAProgramForAStoredMachine) {
  IMakeCtrlr* make = nullptr;
  ASSERT_EQ(lib_.Create(CLSID_MakeCtrlr, IID_IMakeCtrlr, reinterpret_cast<void**>(&make)), S_OK);
  IDefaults* defaults = nullptr;
  ASSERT_EQ(make->GetControllerById(7, &defaults), S_OK);
  make->Release();  // the controller lives on without the factory
  // The two queries each add a reference to the one controller, which then has three holders:
  // defaults, generate_ and generate2.
  ASSERT_EQ(defaults->QueryInterface(&IID_IGenerate, reinterpret_cast<void**>(&generate_)), S_OK);
  IGenerate2* generate2 = nullptr;
  ASSERT_EQ(defaults->QueryInterface(&IID_IGenerate2, reinterpret_cast<void**>(&generate2)), S_OK);
  ASSERT_EQ(generate_->IncludeUtilMacros(0), S_OK);

  char16_t* name = lib_.SysAllocString(u"O1234");
  char16_t* comment = lib_.SysAllocString(u"BORE CHECK");
  char16_t* progname = lib_.SysAllocString(u"BORE");
  Add(generate_->ProgramHeader(name, comment, &t_));
  // The name goes out as four hex digits for each UTF-16 unit: B, O, R, E become 0042 004f 0052
  // 0045, behind the machine id 7.
  Add(generate_->ProgramName(progname, &t_));
  Add(generate2->get_LoadProbeString(&t_));
  Add(generate2->get_EnableProbeString(&t_));
  Add(generate_->MoveTo(10, 20, 5, 500, 1, &t_));
  // The direction (0, 0, -1) with type 9 picks the Z-only string. It carries no X or Y, so the
  // move before it must already stand over the point.
  Add(generate_->Measure(10, 20, -5, 0, 0, -1, 100, 2, 2, 1 + 4 * 2, &t_));
  Add(generate_->MoveTo(10, 20, -10, 500, 1, &t_));
  // The direction (0, 12.5, 0) with type 2 picks the XY string. That string has no %v, so the
  // speed 100 does not appear in the output.
  Add(generate_->Measure(10, 20, -10, 0, 12.5, 0, 100, 2, 2, 2, &t_));
  Add(generate_->OutputStoredPointBC(3, 1, 0, &t_));
  Add(generate_->Evaluate(3, 1, &t_));
  Add(defaults->DefaultExecuteEnd(&t_));
  Add(defaults->DefaultEndProgram(&t_));
  Add(defaults->DefaultProgramFinish(&t_));
  lib_.SysFreeString(name);
  lib_.SysFreeString(comment);
  lib_.SysFreeString(progname);

  // The DPRNT lines must lie between POPEN and PCLOS, because the control can only print while the
  // port is open. The order of the Add calls above produces this order.
  const std::u16string expected =
      u"O1234 (BORE CHECK)\n"
      u"POPEN\n"
      u"DPRNT[1*7*M*0042004f00520045]\n"
      u"T1M06\n"
      u"G65P9832\n"
      u"G65P9810X10.000Y20.000Z5.000F500.0\n"
      u"G65P9811Z-5.000F100.0\n"
      u"G65P9810X10.000Y20.000Z-10.000F500.0\n"
      u"G65P9814X10.000Y20.000R12.500A90.000\n"
      u"DPRNT[10*7*3*1*0*#124[54]*#125[54]*#126[54]*0.0*0.0]\n"
      u"DPRNT[4*7*3*1]\n"
      u"DPRNT[3*7]\n"
      u"DPRNT[9*7]\n"
      u"G4P1000\n"
      u"PCLOS\n"
      u"G65P9833\n"
      u"\n";
  EXPECT_EQ(program_, expected);

  generate2->Release();
  generate_->Release();
  // A count of zero shows that the references from both queries were given back, which is why this
  // release comes last. Only then can DllCanUnloadNow answer S_OK.
  EXPECT_EQ(defaults->Release(), 0u);
  EXPECT_EQ(lib_.DllCanUnloadNow(), S_OK);
}

TEST_F(ModelHost, UnknownIdGivesNoObject) {
  IMakeCtrlr* make = nullptr;
  ASSERT_EQ(lib_.Create(CLSID_MakeCtrlr, IID_IMakeCtrlr, reinterpret_cast<void**>(&make)), S_OK);
  // A marker that is not dereferenced: it tells an untouched out pointer from one set to null.
  IDefaults* defaults = reinterpret_cast<IDefaults*>(1);
  // 99 is neither Mill7's id 7 nor the default test machine's id 1.
  EXPECT_EQ(make->GetControllerById(99, &defaults), E_FAIL);
  EXPECT_EQ(defaults, reinterpret_cast<IDefaults*>(1));  // not written
  make->Release();
}

TEST_F(ModelHost, WithoutASettingsFileTheDefaultDatabaseIsCreated) {
  fs::create_directories(home_.dir() / "fresh");
  // Points the installation at an empty directory after the library is loaded but before a
  // controller is requested. The temporary stream closes at the end of the statement, so the new
  // path is on disk before the factory reads it.
  std::ofstream(home_.dir() / "CNC_REMOTE.TXT", std::ios::trunc) << (home_.dir() / "fresh").string() << "\n";
  IMakeCtrlr* make = nullptr;
  ASSERT_EQ(lib_.Create(CLSID_MakeCtrlr, IID_IMakeCtrlr, reinterpret_cast<void**>(&make)), S_OK);
  IDefaults* defaults = nullptr;
  ASSERT_EQ(make->GetControllerById(1, &defaults), S_OK);
  BSTR end = nullptr;
  ASSERT_EQ(defaults->DefaultEndProgram(&end), S_OK);
  // Read directly and not through Add, so the \r\n endings are still in place.
  EXPECT_EQ(lib_.Text(end), u"G65P9833\r\n\r\n");  // the test machine's probe-off text
  defaults->Release();
  make->Release();
  bool found = false;
  // Searches at every depth, so the test does not depend on the subdirectory in which the file is
  // created.
  for (const auto& entry : fs::recursive_directory_iterator(home_.dir() / "fresh"))
    found = found || entry.path().filename() == "CncSettings.dat";
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace host

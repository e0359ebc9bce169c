// The Siemens 840D probing macros on the real interpreter: a template script
// records every variable it receives (the whole contract as one text, then its
// order), the paths, hostile host texts arriving unchanged and running nothing,
// and the failure rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "dialects/siemens.h"
#include "dialects/siemens_enet.h"
#include "machines/machine_definition.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "scripting/host_strings.h"
#include "tests/scripting/tcl_test_support.h"

namespace kolvane::dialects {
namespace {

namespace fs = std::filesystem;
using machines::AddressOf;
using machines::MachineDefinition;
using platform::UserMessageCapture;
using namespace scripting::testing;

// Writes every upper-case global as NAME=value, sorted, to received.txt beside the
// script, after a line that tells whether the header ran first, and the library
// directory to library.txt. Lines end in LF alone on every platform (Tcl for
// Windows would write CR LF).
constexpr const char* kRecordingTemplate =
    "set dir [file dirname [info script]]\n"
    "set out [open [file join $dir received.txt] w]\n"
    "fconfigure $out -translation lf\n"
    "if {[info exists ::headerRan]} { puts $out {# header ran} }\n"
    "foreach name [lsort [info globals]] {\n"
    "  if {[regexp {^[A-Z][A-Z0-9_]*$} $name]} { puts $out \"$name=[set ::$name]\" }\n"
    "}\n"
    "close $out\n"
    "set out [open [file join $dir library.txt] w]\n"
    "puts -nonewline $out $::tcl_library\n"
    "close $out\n";

// The order in which the variables are set.
constexpr const char* kContractOrder =
    "BALLCENTER FILENAME CONTROLNAME MACHINENAME MACHINEID "
    "PROBEENABLE PROBEDISABLE MOVE MOVEROT UNLOCKROT LOCKROT MOVEWRIST PROBE UNITS SETDEFAULTS ERROR GETPOS OPMSG "
    "SENDPRBCAL END MONITOR MOVETOABS PROBETOMACH RESULTRECEIVED INITVARS "
    "HAVEAXIS_X HAVEAXIS_Y HAVEAXIS_Z HAVEAXIS_U HAVEAXIS_V HAVEAXIS_W HAVEAXIS_A HAVEAXIS_B HAVEAXIS_C "
    "DATAPRESENT POINTNOTFOUND PATHOBSTRUCTED UNDEFERROR ERRSTGPNF ERRSTGPATHOBS ERRSTGUNDEF ERRPRBDISABLED "
    "INCHCONV MVARSBASE PERSVAR MACROBASE ROTUNLOCKSTRING ROTLOCKSTRING TOOLOFFSETTYPE GEOMLENGTH WEARLENGTH "
    "LOADPROBE ENABLEPROBE DISABLEPROBE "
    "SV_NAXIS SV_INPZ SV_INPZA SV_TWOHITS SV_BACKOFFDIST SV_PROBINGSPD SV_ROTARYFDR SV_SLOWPROBINGSPD "
    "SV_TOOLLENGTH SV_IAMSET SV_2NDPROBEDELAY "
    "MV_READWRITE MV_OPCODEI MV_SYNCH MV_LASTOP MV_CMDSTATUS MV_UNITS MV_FEEDRATE MV_ROTARYFDR "
    "MV_XOUT MV_YOUT MV_ZOUT MV_UOUT MV_VOUT MV_WOUT MV_AOUT MV_BOUT MV_COUT MV_IOUT MV_JOUT MV_KOUT "
    "MV_XTEMP MV_YTEMP MV_ZTEMP MV_UTEMP MV_VTEMP MV_WTEMP MV_ATEMP MV_BTEMP MV_CTEMP MV_ITEMP MV_JTEMP MV_KTEMP "
    "MV_VARIABLESI MV_INPUTTAG MV_VAREND CURRENT_UNITS NINTERNAL_VAR";

class SiemensProbingMacros : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    outPath_ = dir_.path().u16string() + u"/";
    family_ = dir_.path() / "Siemens";
    record_.MachineName = u"840D Cell";
    record_.MachineID = 42;
    record_.Units = 0;
    record_.UnitsExpected = 1.0;
    record_.VariablesBase = 500;  // not part of this contract
    record_.ToolOffsetType = 1;
    record_.GeomLength = 2000;
    record_.WearLength = 2100;
    record_.ToolLocation = 12;  // not part of this contract
    record_.LoadProbeString = u"T1 M6";
    record_.EnableProbeString = u"L9832";
    record_.DisableProbeString = u"L9833";
    record_.UnlockTable = u"M11";
    record_.LockTable = u"M10";
    record_.UnlockTable2 = u"M69";  // not part of this contract
    record_.AxesMapString = u"XYZBC";
    record_.MacroType = 64;
    ASSERT_EQ(siemens_.SetMachineDef(AddressOf(&record_)), S_OK);
  }
  void TearDown() override { scripting::ClearHostStrings(); }

  // The Tcl library in outPath, the two scripts in outPath/Siemens/.
  void Scripts(const std::string& header = "set headerRan 1\n", const std::string& templ = kRecordingTemplate) {
    WriteTclLibrary(dir_.path());
    WriteText(family_ / "KestrowSiemensHeader.tcl", header);
    WriteText(family_ / "KestrowSiemens.tcl", templ);
  }

  TempDir dir_;
  std::u16string outPath_;
  fs::path family_;
  MachineDefinition record_;
  CSiemens siemens_;
};

TEST_F(SiemensProbingMacros, TheWholeContract) {
  KOLVANE_NEEDS_TCL();
  Scripts();
  scripting::SetHostString(scripting::kHostStringPointNotFound, u"Point not found");
  scripting::SetHostString(scripting::kHostStringPathObstructed, u"Path obstructed");
  UserMessageCapture messages;
  // The bases play no part; LoadProbe given empty, EnableProbe absent (the
  // record's), DisableProbe given.
  EXPECT_EQ(siemens_.MakeProbingMacros(u"7000", u"600", outPath_, u"", std::u16string_view(), u"L9833 ;off"), S_OK);
  EXPECT_TRUE(messages.messages().empty());

  const std::map<std::string, std::string> expected = {
      {"BALLCENTER", "1"}, {"FILENAME", dir_.path().string() + "/Siemens/"}, {"CONTROLNAME", "Siemens"},
      {"MACHINENAME", "840D Cell"}, {"MACHINEID", "42"},
      {"PROBEENABLE", "0"}, {"PROBEDISABLE", "1"}, {"MOVE", "2"}, {"MOVEROT", "3"}, {"UNLOCKROT", "4"},
      {"LOCKROT", "5"}, {"MOVEWRIST", "6"}, {"PROBE", "7"}, {"UNITS", "8"}, {"SETDEFAULTS", "9"}, {"ERROR", "10"},
      {"GETPOS", "11"}, {"OPMSG", "12"}, {"SENDPRBCAL", "13"}, {"END", "14"}, {"MONITOR", "15"},
      {"MOVETOABS", "16"}, {"PROBETOMACH", "17"}, {"RESULTRECEIVED", "18"}, {"INITVARS", "19"},
      {"HAVEAXIS_X", "1"}, {"HAVEAXIS_Y", "2"}, {"HAVEAXIS_Z", "3"}, {"HAVEAXIS_U", "0"}, {"HAVEAXIS_V", "0"},
      {"HAVEAXIS_W", "0"}, {"HAVEAXIS_A", "0"}, {"HAVEAXIS_B", "4"}, {"HAVEAXIS_C", "5"},
      {"DATAPRESENT", "1"}, {"POINTNOTFOUND", "76"}, {"PATHOBSTRUCTED", "75"}, {"UNDEFERROR", "199"},
      {"ERRSTGPNF", "Point not found"}, {"ERRSTGPATHOBS", "Path obstructed"}, {"ERRSTGUNDEF", ""},
      {"ERRPRBDISABLED", ""},
      {"INCHCONV", "1.0"}, {"MVARSBASE", "ORV_DATA"}, {"PERSVAR", "ORV_SETTING"}, {"MACROBASE", "KestrowSiemens"},
      {"ROTUNLOCKSTRING", "M11"}, {"ROTLOCKSTRING", "M10"},
      {"TOOLOFFSETTYPE", "1"}, {"GEOMLENGTH", "2000"}, {"WEARLENGTH", "2100"},
      {"LOADPROBE", ""}, {"ENABLEPROBE", "L9832"}, {"DISABLEPROBE", "L9833 ;off"},
      {"SV_NAXIS", "0"}, {"SV_INPZ", "1"}, {"SV_INPZA", "2"}, {"SV_TWOHITS", "3"}, {"SV_BACKOFFDIST", "7"},
      {"SV_PROBINGSPD", "4"}, {"SV_ROTARYFDR", "6"}, {"SV_SLOWPROBINGSPD", "5"}, {"SV_TOOLLENGTH", "8"},
      {"SV_IAMSET", "9"}, {"SV_2NDPROBEDELAY", "10"},
      {"MV_READWRITE", "10"}, {"MV_OPCODEI", "14"}, {"MV_SYNCH", "1"}, {"MV_LASTOP", "15"},
      {"MV_CMDSTATUS", "16"}, {"MV_UNITS", "17"}, {"MV_FEEDRATE", "18"}, {"MV_ROTARYFDR", "19"},
      {"MV_XOUT", "20"}, {"MV_YOUT", "21"}, {"MV_ZOUT", "22"}, {"MV_UOUT", "23"}, {"MV_VOUT", "24"},
      {"MV_WOUT", "25"}, {"MV_AOUT", "26"}, {"MV_BOUT", "27"}, {"MV_COUT", "28"}, {"MV_IOUT", "29"},
      {"MV_JOUT", "30"}, {"MV_KOUT", "31"},
      {"MV_XTEMP", "2"}, {"MV_YTEMP", "3"}, {"MV_ZTEMP", "4"}, {"MV_UTEMP", "5"}, {"MV_VTEMP", "6"},
      {"MV_WTEMP", "7"}, {"MV_ATEMP", "8"}, {"MV_BTEMP", "9"}, {"MV_CTEMP", "10"}, {"MV_ITEMP", "11"},
      {"MV_JTEMP", "12"}, {"MV_KTEMP", "13"},
      {"MV_VARIABLESI", "32"}, {"MV_INPUTTAG", "42"}, {"MV_VAREND", "46"},
      {"CURRENT_UNITS", "0.03937"}, {"NINTERNAL_VAR", "5"},
  };
  std::string text = "# header ran\n";
  for (const auto& [name, value] : expected) text += name + "=" + value + "\n";
  EXPECT_EQ(ReadText(family_ / "received.txt"), text);
  // Tcl's library is outPath itself, not the family's directory.
  EXPECT_EQ(ReadText(family_ / "library.txt"), dir_.path().string() + "/");
}

// The scripts may rely on the order (a trace placed by init.tcl sees it): every
// variable once, in the contract's order.
TEST_F(SiemensProbingMacros, VariablesAreSetInTheContractOrder) {
  KOLVANE_NEEDS_TCL();
  Scripts("",
          "set out [open [file join [file dirname [info script]] order.txt] w]\n"
          "puts -nonewline $out [join $::order]\n"
          "close $out\n");
  WriteText(dir_.path() / "init.tcl", std::string("set ::order {}\n"
                                                  "proc record {name args} { lappend ::order $name }\n"
                                                  "foreach name {") +
                                          kContractOrder + " TOOLNUM HITX MOVEROT2 TOOLUPDATE SV_DIAMETERS ROTAXIS" +
                                          "} { trace add variable ::$name write record }\n");
  EXPECT_EQ(siemens_.MakeProbingMacros({}, {}, outPath_, {}, {}, {}), S_OK);
  EXPECT_EQ(ReadText(family_ / "order.txt"), kContractOrder);
}

TEST_F(SiemensProbingMacros, HostTextsArriveUnchangedAndRunNothing) {
  KOLVANE_NEEDS_TCL();
  Scripts();
  const std::string pwned = (dir_.path() / "pwned").string();
  const std::u16string run = platform::FromUtf8("[exec touch " + pwned + "]");
  const std::u16string hostile[] = {
      u"Cell " + run + u" $::env(HOME) {unbalanced \\",
      u"T1 M6\r\n" + run,
      u"\"; " + run + u"; \"",
      u"}" + run + u"{",
  };
  record_.MachineName = hostile[0];
  record_.EnableProbeString = hostile[2];
  record_.UnlockTable = hostile[3];
  scripting::SetHostString(scripting::kHostStringUndefinedError, run);
  EXPECT_EQ(siemens_.MakeProbingMacros(u"[exit]", u"$x", outPath_, hostile[1], {}, u"L9833"), S_OK);
  EXPECT_FALSE(fs::exists(pwned));
  const std::string received = ReadText(family_ / "received.txt");
  for (const auto& [name, text] : std::initializer_list<std::pair<const char*, std::u16string>>{
           {"MACHINENAME", hostile[0]}, {"LOADPROBE", hostile[1]}, {"ENABLEPROBE", hostile[2]},
           {"ROTUNLOCKSTRING", hostile[3]}, {"ERRSTGUNDEF", run}}) {
    EXPECT_NE(received.find(std::string(name) + "=" + platform::ToUtf8(text) + "\n"), std::string::npos) << name;
  }
}

TEST_F(SiemensProbingMacros, Failures) {
  KOLVANE_NEEDS_TCL();
  const std::string touch = "set f [open [file join [file dirname [info script]] ran.txt] w]; close $f\n";
  struct Case {
    const char* name;
    std::string header, templ;
    HRESULT hr;
    const char16_t* message;  // part of the one message; nullptr: none
    bool templateRan;
  };
  const Case cases[] = {
      {"header fails", "error {header broken}\n", touch, E_FAIL, u"header broken", false},
      {"template fails", "", touch + "error {template broken}\n", S_OK, u"template broken", true},
      // The variables of the base contract that this one leaves out are not there.
      {"template reads TOOLNUM", "", touch + "set t $TOOLNUM\n", S_OK, u"TOOLNUM", true},
      {"template reads HITX", "", touch + "set t $HITX\n", S_OK, u"HITX", true},
      {"both succeed", "", touch, S_OK, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(family_);
    Scripts(c.header, c.templ);
    UserMessageCapture messages;
    EXPECT_EQ(siemens_.MakeProbingMacros({}, {}, outPath_, {}, {}, {}), c.hr);
    if (c.message != nullptr) {
      ASSERT_EQ(messages.messages().size(), 1u);
      EXPECT_NE(messages.messages()[0].text.find(c.message), std::u16string::npos);
    } else {
      EXPECT_TRUE(messages.messages().empty());
    }
    EXPECT_EQ(fs::exists(family_ / "ran.txt"), c.templateRan);
  }

  // Tcl_Init fails: the init.tcl of outPath is broken.
  Scripts("", touch);
  WriteText(dir_.path() / "init.tcl", "error {init.tcl is broken}\n");
  UserMessageCapture messages;
  fs::remove(family_ / "ran.txt");
  EXPECT_EQ(siemens_.MakeProbingMacros({}, {}, outPath_, {}, {}, {}), E_FAIL);
  EXPECT_EQ(messages.messages().size(), 1u);
  EXPECT_FALSE(fs::exists(family_ / "ran.txt"));

  // Without a record.
  CSiemens detached;
  EXPECT_EQ(detached.MakeProbingMacros({}, {}, outPath_, {}, {}, {}), E_POINTER);
}

// The channel-owning classes write the same macros.
TEST_F(SiemensProbingMacros, TheNetworkClassUsesTheSameContract) {
  KOLVANE_NEEDS_TCL();
  Scripts();
  CSiemensEnet enet;
  ASSERT_EQ(enet.SetMachineDef(AddressOf(&record_)), S_OK);
  EXPECT_EQ(enet.MakeProbingMacros({}, {}, outPath_, {}, {}, {}), S_OK);
  const std::string received = ReadText(family_ / "received.txt");
  EXPECT_NE(received.find("MVARSBASE=ORV_DATA\n"), std::string::npos);
  EXPECT_NE(received.find("MV_OPCODEI=14\n"), std::string::npos);
}

}  // namespace
}  // namespace kolvane::dialects

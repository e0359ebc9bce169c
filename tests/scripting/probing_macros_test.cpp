// MakeProbingMacros on the real interpreter: a template script records every
// variable it receives, which proves the whole contract, the paths of the
// families, and the failure rules.
#include "generation/probing_macros.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

#include "dialects/haas.h"
#include "dialects/mazak.h"
#include "dialects/mazak_integrex.h"
#include "dialects/okuma.h"
#include "dialects/tosnuc888.h"
#include "generation/controller.h"
#include "platform/user_message.h"
#include "scripting/host_strings.h"
#include "tcl_test_support.h"

namespace kolvane::generation {
namespace {

using machines::AddressOf;
using machines::MachineDefinition;
using platform::UserMessageCapture;
using namespace scripting::testing;

// A controller of another family, as the dialects name themselves.
class FamilyController : public CController {
 public:
  explicit FamilyController(std::u16string family) { SetFamilyName(std::move(family)); }
};

// Writes every upper-case global as NAME=value, sorted, to received.txt beside the
// script, after a line that tells whether the header script ran first. Lines end in
// LF alone on every platform (Tcl for Windows would write CR LF).
constexpr const char* kRecordingTemplate =
    "set out [open [file join [file dirname [info script]] received.txt] w]\n"
    "fconfigure $out -translation lf\n"
    "if {[info exists ::headerRan]} { puts $out {# header ran} }\n"
    "foreach name [lsort [info globals]] {\n"
    "  if {[regexp {^[A-Z][A-Z0-9_]*$} $name]} { puts $out \"$name=[set ::$name]\" }\n"
    "}\n"
    "close $out\n";

class ProbingMacrosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    outPath_ = dir_.path().u16string() + u"/";
  }
  void TearDown() override { scripting::ClearHostStrings(); }

  // The family's script directory with a Tcl library, the header and the template.
  std::filesystem::path Family(const std::string& family, const std::string& header = "set headerRan 1\n",
                               const std::string& templ = kRecordingTemplate) {
    const std::filesystem::path dir = dir_.path() / family;
    WriteTclLibrary(dir);
    WriteText(dir / ("Kestrow" + family + "Header.tcl"), header);
    WriteText(dir / ("Kestrow" + family + ".tcl"), templ);
    return dir;
  }
  static std::map<std::string, std::string> Parse(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      const size_t eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
  }

  TempDir dir_;
  std::u16string outPath_;
};

TEST_F(ProbingMacrosTest, FanucMachineReceivesTheWholeContract) {
  KOLVANE_NEEDS_TCL();
  const std::filesystem::path dir = Family("Fanuc");
  MachineDefinition record;
  record.MachineName = u"VF2 Mill";
  record.MachineID = 42;
  record.ControllerType = 0;
  record.Units = 1;
  record.UnitsExpected = 1.0;
  record.VariablesBase = 500;
  record.ToolOffsetType = 2;
  record.GeomLength = 2000;
  record.WearLength = 2100;
  record.ToolLocation = 12;
  record.LoadProbeString = u"T12 M6";
  record.EnableProbeString = u"M19 P1";
  record.DisableProbeString = u"M20";
  record.UnlockTable = u"M11";
  record.LockTable = u"M10";
  record.UnlockTable2 = u"M69";
  record.LockTable2 = u"M68";
  record.WristUnlock1 = u"W1U";
  record.WristLock1 = u"W1L";
  record.WristUnlock2 = u"W2U";
  record.WristLock2 = u"W2L";
  record.WristUnlock3 = u"W3U";
  record.WristLock3 = u"W3L";
  record.TableAddress = 1;
  record.TableAxis = 1;
  record.Table2Address = 0;
  record.Table2Axis = 2;
  record.AxesMapString = u"XYZBC";
  record.InterfaceType = 8;
  CController controller;
  ASSERT_EQ(controller.SetMachineDef(AddressOf(&record)), S_OK);
  scripting::SetHostString(scripting::kHostStringPointNotFound, u"Point not found");
  scripting::SetHostString(scripting::kHostStringPathObstructed, u"Path obstructed");

  UserMessageCapture messages;
  // LoadProbe given empty, EnableProbe absent (the record's), DisableProbe given.
  EXPECT_EQ(MakeProbingMacros(controller, u"7000", u"600", outPath_, u"", std::u16string_view(), u"M5 (off)"), S_OK);
  EXPECT_TRUE(messages.messages().empty());

  const std::map<std::string, std::string> expected = {
      {"FILENAME", dir_.path().string() + "/Fanuc/KestrowFanuc.cnc"},
      {"CONTROLNAME", "Fanuc"}, {"MACHINENAME", "VF2 Mill"},
      {"MACHINEID", "42"},
      {"PROBEENABLE", "0"}, {"PROBEDISABLE", "1"}, {"MOVE", "2"}, {"MOVEROT", "3"}, {"MOVEROT2", "20"},
      {"UNLOCKROT", "4"}, {"LOCKROT", "5"}, {"MOVEWRIST", "6"}, {"PROBE", "7"}, {"UNITS", "8"},
      {"SETDEFAULTS", "9"}, {"TOOLUPDATE", "11"}, {"ERROR", "10"}, {"GETPOS", "11"}, {"OPMSG", "12"},
      {"SENDPRBCAL", "13"}, {"END", "14"}, {"MONITOR", "15"}, {"MOVETOABS", "16"}, {"PROBETOMACH", "17"},
      {"RESULTRECEIVED", "18"},
      {"HITX", "5061"}, {"HITY", "5062"}, {"HITZ", "5063"}, {"HITA", "5060"}, {"HITB", "5064"}, {"HITC", "5065"},
      {"POSX", "5001"}, {"POSY", "5002"}, {"POSZ", "5003"}, {"POSA", "5000"}, {"POSB", "5004"}, {"POSC", "5005"},
      {"MACX", "5021"}, {"MACY", "5022"}, {"MACZ", "5023"}, {"MACA", "5020"}, {"MACB", "5024"}, {"MACC", "5025"},
      {"WORKX", "5041"}, {"WORKY", "5042"}, {"WORKZ", "5043"}, {"WORKA", "5040"}, {"WORKB", "5044"},
      {"WORKC", "5045"},
      {"HAVEAXIS_X", "1"}, {"HAVEAXIS_Y", "2"}, {"HAVEAXIS_Z", "3"}, {"HAVEAXIS_U", "0"}, {"HAVEAXIS_V", "0"},
      {"HAVEAXIS_W", "0"}, {"HAVEAXIS_A", "0"}, {"HAVEAXIS_B", "4"}, {"HAVEAXIS_C", "5"},
      {"DATAPRESENT", "1"}, {"POINTNOTFOUND", "76"}, {"PATHOBSTRUCTED", "75"}, {"UNDEFERROR", "199"},
      {"ERRSTGPNF", "Point not found"}, {"ERRSTGPATHOBS", "Path obstructed"}, {"ERRSTGUNDEF", ""},
      {"ERRPRBDISABLED", ""},
      {"INCHCONV", "1.0"}, {"MVARSBASE", "500"}, {"PERSVAR", "600"}, {"MACROBASE", "7000"},
      {"ROTUNLOCKSTRING", "M11"}, {"ROTLOCKSTRING", "M10"}, {"ROTUNLOCKSTRING2", "M69"}, {"ROTLOCKSTRING2", "M68"},
      {"TOOLOFFSETTYPE", "2"}, {"GEOMLENGTH", "2000"}, {"WEARLENGTH", "2100"},
      {"LOADPROBE", ""}, {"ENABLEPROBE", "M19 P1"}, {"DISABLEPROBE", "M5 (off)"},
      {"WRIST1UNLOCKSTRING", "W1U"}, {"WRIST1LOCKSTRING", "W1L"}, {"WRIST2UNLOCKSTRING", "W2U"},
      {"WRIST2LOCKSTRING", "W2L"}, {"WRIST3UNLOCKSTRING", "W3U"}, {"WRIST3LOCKSTRING", "W3L"},
      {"SV_NAXIS", "0"}, {"SV_INPZ", "1"}, {"SV_INPZA", "2"}, {"SV_TWOHITS", "3"}, {"SV_BACKOFFDIST", "7"},
      {"SV_PROBINGSPD", "4"}, {"SV_ROTARYFDR", "6"}, {"SV_SLOWPROBINGSPD", "5"}, {"SV_TOOLLENGTH", "8"},
      {"SV_IAMSET", "9"}, {"SV_2NDPROBEDELAY", "10"}, {"SV_DIAMETERS", "9"}, {"SV_PIVOTDISTANCE", "8"},
      {"MV_READWRITE", "10"}, {"MV_OPCODEI", "24"}, {"MV_SYNCH", "11"}, {"MV_LASTOP", "25"},
      {"MV_CMDSTATUS", "26"}, {"MV_UNITS", "27"}, {"MV_FEEDRATE", "28"}, {"MV_ROTARYFDR", "29"},
      {"MV_XOUT", "30"}, {"MV_YOUT", "31"}, {"MV_ZOUT", "32"}, {"MV_UOUT", "33"}, {"MV_VOUT", "34"},
      {"MV_WOUT", "35"}, {"MV_AOUT", "36"}, {"MV_BOUT", "37"}, {"MV_COUT", "38"}, {"MV_IOUT", "39"},
      {"MV_JOUT", "40"}, {"MV_KOUT", "41"},
      {"MV_XTEMP", "12"}, {"MV_YTEMP", "13"}, {"MV_ZTEMP", "14"}, {"MV_UTEMP", "15"}, {"MV_VTEMP", "16"},
      {"MV_WTEMP", "17"}, {"MV_ATEMP", "18"}, {"MV_BTEMP", "19"}, {"MV_CTEMP", "20"}, {"MV_ITEMP", "21"},
      {"MV_JTEMP", "22"}, {"MV_KTEMP", "23"}, {"MV_VARIABLESI", "42"},
      {"CURRENT_UNITS", "1.0"}, {"TOOLNUM", "12"},
      {"ROTAXIS", "B"}, {"ROTINDEX", "4"}, {"ROTVAR", "2"}, {"ROTAXIS2", "~"}, {"ROTINDEX2", "0"}, {"ROTVAR2", "0"},
      {"OKUMA_X", "40"}, {"OKUMA_Y", "41"}, {"OKUMA_Z", "42"}, {"OKUMA_TABLE1", "43"}, {"OKUMA_TABLE2", "44"},
      {"OKUMA_TWOHITS_CHECK", "45"}, {"OKUMA_PROBING_SPEED", "46"}, {"OKUMA_BACKOFF_DIST", "47"},
      {"OKUMA_SLOW_PROBE_SPEED", "48"}, {"OKUMA_ROTARY_SPEED", "49"}, {"OKUMA_PROBE_DELAY", "50"},
      {"OKUMA_SYNCH", "51"},
  };
  std::string text = "# header ran\n";
  for (const auto& [name, value] : expected) text += name + "=" + value + "\n";
  EXPECT_EQ(ReadText(dir / "received.txt"), text);
}

// The scripts may rely on the order in which the variables are set (a trace placed
// by the family's init.tcl sees it): every variable once, in the contract's order.
TEST_F(ProbingMacrosTest, VariablesAreSetInTheContractOrder) {
  KOLVANE_NEEDS_TCL();
  const char* const order =
      "FILENAME CONTROLNAME MACHINENAME MACHINEID "
      "PROBEENABLE PROBEDISABLE MOVE MOVEROT MOVEROT2 UNLOCKROT LOCKROT MOVEWRIST PROBE UNITS SETDEFAULTS "
      "TOOLUPDATE ERROR GETPOS OPMSG SENDPRBCAL END MONITOR MOVETOABS PROBETOMACH RESULTRECEIVED "
      "HITX HITY HITZ HITA HITB HITC POSX POSY POSZ POSA POSB POSC MACX MACY MACZ MACA MACB MACC "
      "WORKX WORKY WORKZ WORKA WORKB WORKC "
      "HAVEAXIS_X HAVEAXIS_Y HAVEAXIS_Z HAVEAXIS_U HAVEAXIS_V HAVEAXIS_W HAVEAXIS_A HAVEAXIS_B HAVEAXIS_C "
      "DATAPRESENT POINTNOTFOUND PATHOBSTRUCTED UNDEFERROR ERRSTGPNF ERRSTGPATHOBS ERRSTGUNDEF ERRPRBDISABLED "
      "INCHCONV MVARSBASE PERSVAR MACROBASE ROTUNLOCKSTRING ROTLOCKSTRING ROTUNLOCKSTRING2 ROTLOCKSTRING2 "
      "TOOLOFFSETTYPE GEOMLENGTH WEARLENGTH LOADPROBE ENABLEPROBE DISABLEPROBE "
      "WRIST1UNLOCKSTRING WRIST1LOCKSTRING WRIST2UNLOCKSTRING WRIST2LOCKSTRING WRIST3UNLOCKSTRING WRIST3LOCKSTRING "
      "SV_NAXIS SV_INPZ SV_INPZA SV_TWOHITS SV_BACKOFFDIST SV_PROBINGSPD SV_ROTARYFDR SV_SLOWPROBINGSPD "
      "SV_TOOLLENGTH SV_IAMSET SV_2NDPROBEDELAY SV_DIAMETERS SV_PIVOTDISTANCE "
      "MV_READWRITE MV_OPCODEI MV_SYNCH MV_LASTOP MV_CMDSTATUS MV_UNITS MV_FEEDRATE MV_ROTARYFDR "
      "MV_XOUT MV_YOUT MV_ZOUT MV_UOUT MV_VOUT MV_WOUT MV_AOUT MV_BOUT MV_COUT MV_IOUT MV_JOUT MV_KOUT "
      "MV_XTEMP MV_YTEMP MV_ZTEMP MV_UTEMP MV_VTEMP MV_WTEMP MV_ATEMP MV_BTEMP MV_CTEMP MV_ITEMP MV_JTEMP "
      "MV_KTEMP MV_VARIABLESI CURRENT_UNITS TOOLNUM ROTAXIS ROTINDEX ROTVAR ROTAXIS2 ROTINDEX2 ROTVAR2 "
      "OKUMA_X OKUMA_Y OKUMA_Z OKUMA_TABLE1 OKUMA_TABLE2 OKUMA_TWOHITS_CHECK OKUMA_PROBING_SPEED "
      "OKUMA_BACKOFF_DIST OKUMA_SLOW_PROBE_SPEED OKUMA_ROTARY_SPEED OKUMA_PROBE_DELAY OKUMA_SYNCH";
  const std::filesystem::path dir =
      Family("Fanuc", "",
             "set out [open [file join [file dirname [info script]] order.txt] w]\n"
             "puts -nonewline $out [join $::order]\n"
             "close $out\n");
  // Tcl_Init sources init.tcl before any variable is set: a write trace on each
  // name records the order of the writes.
  WriteText(dir / "init.tcl", std::string("set ::order {}\n"
                                          "proc record {name args} { lappend ::order $name }\n"
                                          "foreach name {") +
                                  order + "} { trace add variable ::$name write record }\n");
  MachineDefinition record;
  CController controller;
  ASSERT_EQ(controller.SetMachineDef(AddressOf(&record)), S_OK);
  EXPECT_EQ(MakeProbingMacros(controller, u"7000", u"600", outPath_, {}, {}, {}), S_OK);
  EXPECT_EQ(ReadText(dir / "order.txt"), order);
}

// The scripts' folder follows the class's macro-script family, FILENAME the
// dialect's choice (the base's ".cnc" file unless the dialect writes another).
TEST_F(ProbingMacrosTest, FileNameFollowsTheDialect) {
  KOLVANE_NEEDS_TCL();
  struct Case {
    std::string family;
    std::unique_ptr<CController> (*make)();
    std::string fileName;  // below the temporary directory
    bool upperCase;        // the whole path in upper case
  };
  const Case cases[] = {
      {"Okuma", [] { return std::unique_ptr<CController>(new dialects::COkuma); }, "/Okuma/KestrowOkuma.SSB", true},
      {"Mazak", [] { return std::unique_ptr<CController>(new dialects::CMazak); }, "/Mazak/", false},
      {"MazakIntegrex", [] { return std::unique_ptr<CController>(new dialects::CMazakIntegrex); }, "/MazakIntegrex/",
       false},
      {"Haas", [] { return std::unique_ptr<CController>(new dialects::CHaas); }, "/Haas/KestrowHaas.cnc", false},
      // A class without a name of its own uses the Fanuc scripts.
      {"Fanuc", [] { return std::unique_ptr<CController>(new dialects::CTosnuc888); }, "/Fanuc/KestrowFanuc.cnc",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    const std::filesystem::path dir = Family(c.family);
    MachineDefinition record;
    std::unique_ptr<CController> controller = c.make();
    ASSERT_EQ(controller->SetMachineDef(AddressOf(&record)), S_OK);
    EXPECT_EQ(controller->MakeProbingMacros(u"7000", u"600", outPath_, {}, {}, {}), S_OK);
    std::string fileName = dir_.path().string() + c.fileName;
    if (c.upperCase)
      for (char& ch : fileName) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const auto values = Parse(ReadText(dir / "received.txt"));
    EXPECT_EQ(values.at("FILENAME"), fileName);
    EXPECT_EQ(values.at("CONTROLNAME"), c.family);
  }
}

TEST_F(ProbingMacrosTest, ValuesThatDependOnTheRecord) {
  KOLVANE_NEEDS_TCL();
  const std::filesystem::path dir = Family("Fanuc");
  MachineDefinition record;
  record.UnitsExpected = 0.9999;
  record.Units = 0;
  record.AxesMapString = u"XYZAC";  // no B axis
  record.TableAddress = 0;          // no table, whatever the axis says
  record.TableAxis = 1;
  record.Table2Address = 3;
  record.Table2Axis = 7;            // any other axis value is C
  record.LoadProbeString = u"from record";
  CController controller;
  ASSERT_EQ(controller.SetMachineDef(AddressOf(&record)), S_OK);
  // Absent bases are empty texts.
  EXPECT_EQ(MakeProbingMacros(controller, {}, {}, outPath_, {}, {}, {}), S_OK);
  const auto values = Parse(ReadText(dir / "received.txt"));
  const std::pair<const char*, const char*> checks[] = {
      {"INCHCONV", "25.4"}, {"CURRENT_UNITS", "0.03937"}, {"HAVEAXIS_B", "0"}, {"HITB", "5060"},
      {"POSB", "5000"},     {"HITC", "5065"},             {"ROTAXIS", "~"},    {"ROTINDEX", "0"},
      {"ROTVAR", "0"},      {"ROTAXIS2", "C"},            {"ROTINDEX2", "5"},  {"ROTVAR2", "3"},
      {"MACROBASE", ""},    {"PERSVAR", ""},              {"LOADPROBE", "from record"},
      {"ERRSTGPNF", ""},
  };
  for (const auto& [name, value] : checks) {
    ASSERT_TRUE(values.count(name)) << name;
    EXPECT_EQ(values.at(name), value) << name;
  }
}

TEST_F(ProbingMacrosTest, Failures) {
  MachineDefinition record;
  CController controller;
  EXPECT_EQ(MakeProbingMacros(controller, {}, {}, outPath_, {}, {}, {}), E_POINTER);  // no record
  ASSERT_EQ(controller.SetMachineDef(AddressOf(&record)), S_OK);
  const std::filesystem::path dir = dir_.path() / "Fanuc";
  const std::string touch = "set f [open [file join [file dirname [info script]] ran.txt] w]; close $f\n";

  // Without Tcl: E_FAIL, no message, no script runs.
  {
    std::filesystem::remove_all(dir);
    Family("Fanuc", "", touch);
    ScopedEnv env("KOLVANE_TCL_LIBRARY", "/nonexistent/libtcl8.6.so");
    UserMessageCapture messages;
    EXPECT_EQ(MakeProbingMacros(controller, u"7000", u"600", outPath_, {}, {}, {}), E_FAIL);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "ran.txt"));
  }

  KOLVANE_NEEDS_TCL();
  struct Case {
    const char* name;
    std::string header, templ;
    bool initTcl;
    HRESULT hr;
    const char16_t* message;  // nullptr: none
    bool templateRan;
  };
  const Case cases[] = {
      {"header fails", "error {header broken}\n", touch, true, E_FAIL, u"header broken", false},
      {"template fails", "", touch + "error {template broken}\n", true, S_OK, u"template broken", true},
      {"Tcl_Init fails", "", touch, false, E_FAIL, nullptr, false},
      {"both succeed", "", touch, true, S_OK, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    Family("Fanuc", c.header, c.templ);
    if (!c.initTcl) WriteText(dir / "init.tcl", "error {init.tcl is broken}\n");  // Tcl_Init fails
    UserMessageCapture messages;
    EXPECT_EQ(MakeProbingMacros(controller, u"7000", u"600", outPath_, {}, {}, {}), c.hr);
    if (!c.initTcl) {
      ASSERT_EQ(messages.messages().size(), 1u);
      EXPECT_NE(messages.messages()[0].text.find(u"init.tcl"), std::u16string::npos);
    } else if (c.message != nullptr) {
      ASSERT_EQ(messages.messages().size(), 1u);
      EXPECT_EQ(messages.messages()[0].text, c.message);
    } else {
      EXPECT_TRUE(messages.messages().empty());
    }
    EXPECT_EQ(std::filesystem::exists(dir / "ran.txt"), c.templateRan);
  }
}

}  // namespace
}  // namespace kolvane::generation

// `kolvane defaults` end to end: every IDefaults answer of the test machine's
// controller, as a table and as JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_runner.h"

namespace kolvane::tools::testing {
namespace {

TEST(KolvaneDefaults, TheTableHoldsEveryAnswerOfTheTestMachine) {
  TempDir home;
  RunResult r = RunKolvane({"defaults", "--home", home.path()}, home.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            R"(DefaultProbeRadiusAddress()        pVal 501
DefaultProtectedBCMoveXYZ()        "G65P9810X%xY%yZ%zF%vC1."
DefaultWorkOffsetString()          "G54"
DefaultInchMMTest()                "G65P9724\r\nIF[#129 LT 1.] GOTO 8888\r\nPOPEN\r\nDPRNT[6*1*95]\r\nPCLOS\r\nGOTO 9999 (END PROGRAM, UNITS MISMATCH)\r\nN8888 (REST OF PROGRAM)\r\n"
DefaultEnableProbe()               "M19\r\nG65P9832\r\n"
DefaultDisableProbe()              "N9999\r\nG65P9833\r\nM30\r\n"
DefaultToolOffset(1, 0, 0, 2000)   "G91\r\nIF [#4008 NE 49] GOTO 4\r\nG00 Z-[#2001] G43 H1\r\nN4\r\nG90\r\n"
DefaultLoadProbe(1)                "G90G80G40G49\r\nM06T1\r\n"
DefaultProgramSetup()              ""
DefaultProgId("O7001")             "O7001\n"
DefaultMoveRotary(0)               "G01A%.4fF%.4f\r\n"
DefaultMeasurePointBCTP()          "G65P9821J1.X%xY%yZ%zC1."
DefaultMeasurementAddress()        px 124, py 125, pz 126
DefaultEndProgram()                "G65P9833\r\n\r\n"
DefaultExecuteEnd()                "DPRNT[3*1]\r\nDPRNT[9*1]\r\nG4P1000\r\nPCLOS\r\n"
DefaultWorkOffset()                "#31 = #5021 - #5041\r\n#32 = #5022 - #5042\r\n#33 = #5023 - #5043\r\nDPRNT[7*1*#31[54]*#32[54]*#33[54]]\r\n"
DefaultUnprotectedBCMoveXYZ()      "G01X%xY%yZ%zF%v"
DefaultCWCircularBCMoveXYZ()       "G02X%xY%yI%iJ%jF%v"
DefaultCCWCircularBCMoveXYZ()      "G03X%xY%yI%iJ%jF%v"
DefaultPlaneXY()                   "G17"
DefaultPlaneXZ()                   "G18"
DefaultPlaneYZ()                   "G19"
DefaultWorkOffsetName("G54")       "G54\r\n"
DefaultUnits(0)                    pUnitsMacro 9724, pUnitsExpected 0.03937, pUnitsAddress 129
DefaultMeasurePointBCTPXY()        "G65P9821D%rA%a\r\nG65P1002A%a"
DefaultMeasurePointBCTPZ()         "G65P1001Z%z\r\n"
DefaultVariablesAddressRange()     pLow 100, pHigh 199
DefaultInterfaceConnection()       "Test Channel"
DefaultToolCompensationAddress(0)  pLenWear 0, pLenGeo 2000, pRadWear 0, pRadGeo 0
DefaultPrecision(5, 4)             pLeftPrecision 5, pRightPrecision 4
DefaultProgramFinish()             ""
DefaultTempComp("20.0 C")          "DPRNT[21*1*20.0*C]\r\n"
)");
}

TEST(KolvaneDefaults, JsonCarriesTheSameAnswersAndFailedOnesByName) {
  TempDir home;
  ASSERT_EQ(RunKolvane({"machines", "set", "1", "UnitsMacro", "0", "--home", home.path()}, home.path()).status, 0);
  RunResult r = RunKolvane({"defaults", "--json", "--home", home.path()}, home.path());
  ASSERT_EQ(r.status, 0) << "a failed answer is part of the report: " << r.err;
  nlohmann::json rows = nlohmann::json::parse(r.out);
  ASSERT_EQ(rows.size(), 32u);
  EXPECT_EQ(rows[3], nlohmann::json::parse(
                         R"({"operation": "DefaultInchMMTest", "arguments": "", "result": "E_FAIL", "values": {}})"));
  EXPECT_EQ(rows[23], nlohmann::json::parse(R"({"operation": "DefaultUnits", "arguments": "0", "result": "S_OK",
      "values": {"pUnitsMacro": 9724, "pUnitsExpected": 0.03937, "pUnitsAddress": 129}})"));
  EXPECT_EQ(rows[5]["values"]["pResult"], "N9999\r\nG65P9833\r\nM30\r\n");
}

// A Siemens 840D on the network: the connection it proposes names the controller's
// default address (a host hands over its own as a host string).
TEST(KolvaneDefaults, SiemensNetworkMachineShowsTheControllerAddress) {
  TempDir home;
  ASSERT_EQ(RunKolvane({"machines", "add", "3", "--set", "ControllerType=9", "--set", "InterfaceType=2", "--home",
                        home.path()},
                       home.path())
                .status,
            0);
  RunResult r = RunKolvane({"defaults", "--machine", "3", "--home", home.path()}, home.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("DefaultInterfaceConnection()       \"192.168.0.10 2001\"\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace kolvane::tools::testing

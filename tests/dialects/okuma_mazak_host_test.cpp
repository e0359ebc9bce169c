// Okuma, Mazak and Mazak Integrex end to end, as a host meets them: machines in
// the settings file, MakeCtrlr::GetControllerById, and a program generated through
// the binary interface alone (each block passed through UpdateLineTerminator).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The host's declarations come before the library's headers, which bring in the
// system's COM macros on Windows.
#include "tests/factory/host_interfaces.h"

#include "machines/machine_definition.h"
#include "mazak_handshake_texts.h"
#include "tests/support/host_home.h"
#include "tests/support/portable.h"

namespace fs = std::filesystem;
// Inside namespace host, the host's own declarations win over the library's.
namespace host {
namespace {

constexpr int32_t kOkumaId = 21, kMazakId = 22, kIntegrexId = 23;

kolvane::machines::MachineDefinition Machine(int32_t id, int32_t controllerType, std::u16string name) {
  kolvane::machines::MachineDefinition r;
  r.MachineID = id;
  r.MachineName = std::move(name);
  r.ControllerType = controllerType;
  r.Units = 1;
  r.InterfaceType = 1;
  r.ConnectionText = u"COM2,9600,N,8,1";
  r.LineTerminater = 1;  // the blocks keep their CR LF
  return r;
}

// The three machines, in slots 1 to 3.
std::vector<kolvane::machines::MachineDefinition> StoredMachines() {
  namespace m = kolvane::machines;
  m::MachineDefinition okuma = Machine(kOkumaId, 17, u"LB 3000");
  okuma.MacroBase = u"9000";
  okuma.NumProbingAxes = 3;
  okuma.ToolLocation = 12;
  okuma.DisableProbeString = u"CALL OO19";
  okuma.MoveString = u"CALL O9002 PX=%X PY=%Y PZ=%Z PF=%F\r\n";
  okuma.ReqMeasStringZ = u"CALL OO10 PMOD=3 PEI=%z\r\n";

  m::MachineDefinition mazak = Machine(kMazakId, 14, u"VCN 530");
  m::MachineDefinition integrex = Machine(kIntegrexId, 15, u"INTEGREX 1");
  for (m::MachineDefinition* r : {&mazak, &integrex}) {
    r->TableAddress = 1;
    r->TableAxis = 2;
    r->MinWLimit = 0;
    r->MaxWLimit = 360;
    r->MoveString = u"G65P7002X%xY%yZ%zF%v\r\n";
    r->ReqMeasString = u"G65P7007X%xY%yZ%z\r\n";
  }
  return {okuma, mazak, integrex};
}

class OkumaMazakHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.ok());
    // The Integrex's selection file, in the current directory: two heads, this
    // machine selected.
    std::ofstream(home_.dir() / "Integrex.txt") << "1\r\nINTEGREX 1\r\n";
    ASSERT_TRUE(lib_.Load(KOLVANE_LIBRARY_PATH)) << host_loader::LastError();
  }
  void TearDown() override {
    if (generate_ != nullptr) generate_->Release();
    if (defaults_ != nullptr) {
      EXPECT_EQ(defaults_->Release(), 0u);
    }
  }

  void Open(int32_t id) {
    IMakeCtrlr* make = nullptr;
    ASSERT_EQ(lib_.Create(CLSID_MakeCtrlr, IID_IMakeCtrlr, reinterpret_cast<void**>(&make)), S_OK);
    ASSERT_EQ(make->GetControllerById(id, &defaults_), S_OK);
    make->Release();
    ASSERT_EQ(defaults_->QueryInterface(&IID_IGenerate, reinterpret_cast<void**>(&generate_)), S_OK);
  }
  // Appends the block that the call just returned in t_, as the host does.
  void Add(HRESULT hr) {
    ASSERT_EQ(hr, S_OK);
    BSTR line = nullptr;
    ASSERT_EQ(generate_->UpdateLineTerminator(t_, &line), S_OK);
    program_ += lib_.Text(line);
    lib_.SysFreeString(t_);
    t_ = nullptr;
  }
  BSTR Str(const char16_t* text) {
    strings_.push_back(lib_.SysAllocString(text));
    return strings_.back();
  }

  kolvane::test_support::HostHome home_{"kolvane-okuma-mazak-host-", StoredMachines()};
  Library lib_;
  IDefaults* defaults_ = nullptr;
  IGenerate* generate_ = nullptr;
  std::u16string program_;
  BSTR t_ = nullptr;
  std::vector<BSTR> strings_;

 public:
  ~OkumaMazakHost() override {
    for (BSTR s : strings_) lib_.SysFreeString(s);
  }
};

TEST_F(OkumaMazakHost, OkumaProgram) {
  Open(kOkumaId);
  Add(generate_->ProgramHeader(Str(u"O1234"), Str(u"BORE CHECK"), &t_));
  Add(generate_->ProgramName(Str(u"BORE"), &t_));
  Add(defaults_->DefaultLoadProbe(12, &t_));
  Add(defaults_->DefaultWorkOffsetName(Str(u"H2"), &t_));
  Add(defaults_->DefaultWorkOffset(&t_));
  Add(generate_->MoveTo(10, 20, 5, 500, 1, &t_));
  Add(generate_->Measure(10, 20, -5, 0, 0, -1, 100, 2, 2, 1 + 4 * 2, &t_));
  Add(generate_->OutputStoredPointBC(3, 1, 0, &t_));
  Add(generate_->IncrLocalVariable(1, &t_));
  Add(generate_->Evaluate(3, 1, &t_));
  Add(defaults_->DefaultExecuteEnd(&t_));
  Add(defaults_->DefaultEndProgram(&t_));
  Add(defaults_->DefaultProgramFinish(&t_));
  EXPECT_EQ(program_,
            u"O1234\r\n"
            u"(BORE CHECK)\r\n"
            u"PUT '97 21 1 21 M '\r\nPUT $0D0A\r\n"
            u"PUT '97 21 0042004f'\r\nPUT $0D0A\r\nWRITE 1\r\n"
            u"PUT '98 21 00520045'\r\nPUT $0D0A\r\nWRITE 1\r\n"
            u"VS51 = 0\r\nG90G40\r\nG53\r\nG17\r\nM9\r\nM5\r\nIF [VTLCN EQ 12]NTHER\r\nT12\r\nM06\r\nNTHER\r\n"
            u"CALL O9009\r\n"
            u"G15H2\r\n"
            u"PUT '7 21 '\r\nPUT VZOFX[2],10\r\nPUT,1\r\nPUT VZOFY[2],10\r\nPUT,1\r\nPUT VZOFZ[2],10\r\n"
            u"PUT $0D0A\r\nWRITE 1\r\n"
            u"CALL O9002 PX=10.000 PY=20.000 PZ=5.000 PF=500.0\r\n"
            u"VS40=10.000 VS41=20.000 VS42=-5.000\r\nCALL OO10 PMOD=3 PEI=-5.000\r\n"
            u"PUT '10 21 '\r\nPUT '3 1 0 '\r\nPUT VS40,10\r\nPUT,1\r\nPUT VS41,10\r\nPUT,1\r\n"
            u"VS42=VSAPZ-VMOFZ-VZOFZ[2]-VTOFH[12]\r\nPUT VS42,10\r\nPUT,1\r\nPUT '0.0'\r\nPUT $0D0A\r\nWRITE 1\r\n"
            u"VS51 = VS51 + 1.0\r\n"
            u"PUT '4 21 '\r\nPUT '3 1'\r\nPUT $0D0A\r\nWRITE 1\r\n"
            u"PUT '3 21'\r\nPUT $0D0A\r\nWRITE 1\r\nPUT '9 21'\r\nPUT $0D0A\r\nWRITE 1\r\n"
            u"N9999\r\nCALL OO19\r\nM2\r\n"
            u"IF[VS51 LT 1]N10001\r\nN10000\r\nG4F.5\r\nFOPENA MD1:A.TXT\r\nREAD A\r\nGET LVAR, 1\r\nCLOSE A\r\n"
            u"IF[LVAR NE 1]N10000\r\nCALL OCNCU\r\nN10001\r\nM2\r\n");
}

using kolvane::dialects::testing::HandshakeStart;
using kolvane::dialects::testing::kHandshakeEnd;

TEST_F(OkumaMazakHost, MazakProgram) {
  Open(kMazakId);
  Add(generate_->ProgramHeader(Str(u"O1234"), Str(u"BORE"), &t_));
  Add(generate_->ProgramName(Str(u"B"), &t_));
  Add(defaults_->DefaultProgramSetup(&t_));
  Add(defaults_->DefaultLoadProbe(12, &t_));
  Add(defaults_->DefaultEnableProbe(&t_));
  Add(generate_->MoveTable(90, 50, &t_));
  Add(generate_->MoveTo(10, 20, 5, 500, 1, &t_));
  Add(generate_->Measure(10, 20, -5, 0, 0, -1, 100, 2, 2, 3, &t_));
  Add(generate_->OutputStoredPointBC(3, 1, 0, &t_));
  Add(defaults_->DefaultDisableProbe(&t_));
  Add(defaults_->DefaultProgramFinish(&t_));
  EXPECT_EQ(program_, u"O1234 (BORE)\r\n"
                      u"POPEN\r\nDPRNT[1*22*M*0042]\r\n" +
                          HandshakeStart(u'1') +
                          u"G90G80G40\r\nT12M06\r\nG65P7009\r\n#111 = 0.\r\n"
                          u"G65P7000\r\n"
                          u"G65P7003C90.0\r\n"
                          u"G65P7002X10.000Y20.000Z5.000F500.0\r\n"
                          u"G65P7007X10.000Y20.000Z-5.000\r\n"
                          u"DPRNT[10*22*3*1*0*#124[54]*#125[54]*#126[54]*#127[54]*0]\r\n"
                          u"N9999\r\nG65P7001\r\n" +
                          kHandshakeEnd + u"M30\r\n");
}

TEST_F(OkumaMazakHost, MazakIntegrexProgram) {
  Open(kIntegrexId);
  Add(generate_->ProgramHeader(Str(u"O1234"), Str(u"INTEGREX"), &t_));
  Add(defaults_->DefaultProgramSetup(&t_));
  Add(defaults_->DefaultLoadProbe(12, &t_));
  Add(generate_->MoveTable(370, 50, &t_));
  Add(generate_->Measure(10, 20, -5, 0, 0, -1, 100, 2, 2, 3, &t_));
  Add(generate_->OutputStoredPointBC(3, 1, 0, &t_));
  Add(defaults_->DefaultDisableProbe(&t_));
  Add(defaults_->DefaultProgramFinish(&t_));
  EXPECT_EQ(program_, u"O1234 (INTEGREX)\r\n"
                      u"G109L1\r\nP1\r\nP2\r\nG65P7009\r\n" +
                          HandshakeStart(u'2') +
                          u"M902\r\nM300\r\nG110C2\r\nM200\r\nG10.9X0\r\nG90G80G40\r\nT12M06\r\n#111 = 0.\r\n"
                          u"G65P7003C10.0\r\n"
                          u"#127=10.00\r\nG65P7007X10.000Y20.000Z-5.000\r\n"
                          u"DPRNT[10*23*3*1*0*#124[54]*#125[54]*#126[54]*#127[54]*0]\r\n"
                          u"N9999\r\nG65P7001\r\n" +
                          kHandshakeEnd +
                          u"P3\r\nM30\r\nG109L2\r\nP1\r\n(MOVE_LOWER_Z_SAFE)\r\nP2\r\nP3\r\n"
                          u"M30\r\n");
}

}  // namespace
}  // namespace host

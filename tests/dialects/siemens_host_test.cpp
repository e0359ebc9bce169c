// A host on Linux generating a Siemens 840D program end to end: MakeCtrlr builds
// the controller of a machine definition record (ControllerType 8 to 10) and the
// host assembles a small program from the blocks the interfaces return, through
// the binary interface alone. One program for each class the factory builds: the
// file-exchange class in the fixed-cycle family, the network class in the family
// of external procedures.
#include <gtest/gtest.h>

#include <string>

// The host's declarations first: the library's headers bring the system's on Windows.
#include "tests/factory/host_interfaces.h"
#include "machines/machine_definition.h"

// Inside namespace host, the host's own declarations win over the library's.
namespace host {
namespace {

using kolvane::machines::MachineDefinition;

// A test fills record_, Build creates the controller from it, Add collects the returned blocks in
// program_, and TearDown gives the references back.
class SiemensHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib_.Load(KOLVANE_LIBRARY_PATH)) << host_loader::LastError();
    record_.MachineID = 7;
    record_.MachineName = u"840D";
    record_.Units = 1;
    // With 0 here the blocks reach the program with a bare line feed, although strings in the
    // record end in CR LF.
    record_.LineTerminater = 0;
    record_.UnitsAddress = 29;
    record_.RptMeasX = 124, record_.RptMeasY = 125, record_.RptMeasZ = 126;
    // Puts the five ORV_VINT at 110 to 114, so variable 110 is ORV_VINT[0].
    record_.VariablesBase = 100;
    record_.LoadProbeString = u"T1 M6\r\n";
    record_.DisableProbeString = u"L9833";
  }
  void TearDown() override {
    // Build may have stopped early, so each pointer is tested. defaults_ goes last and its count
    // must then be 0; a reference still held anywhere would show here.
    if (generate2_) generate2_->Release();
    if (generate_) generate_->Release();
    if (defaults_) {
      EXPECT_EQ(defaults_->Release(), 0u);
    }
    EXPECT_EQ(lib_.DllCanUnloadNow(), S_OK);
  }

  // The record has to be complete before this call, because GetController works from its fields
  // and can change them, as it does with MacroType in the network test. It is handed over by
  // address and has to outlive the controller.
  void Build() {
    IMakeCtrlr* make = nullptr;
    ASSERT_EQ(lib_.Create(CLSID_MakeCtrlr, IID_IMakeCtrlr, reinterpret_cast<void**>(&make)), S_OK);
    ASSERT_EQ(make->GetController(reinterpret_cast<LONG*>(&record_), &defaults_), S_OK);
    make->Release();
    ASSERT_EQ(defaults_->QueryInterface(&IID_IGenerate, reinterpret_cast<void**>(&generate_)), S_OK);
    ASSERT_EQ(defaults_->QueryInterface(&IID_IGenerate2, reinterpret_cast<void**>(&generate2_)), S_OK);
  }

  // Appends the block that the call just returned in t_, as the host does: through
  // UpdateLineTerminator.
  void Add(HRESULT hr) {
    // The call in the argument has already run and filled t_ when this line is reached.
    ASSERT_EQ(hr, S_OK);
    BSTR line = nullptr;
    ASSERT_EQ(generate_->UpdateLineTerminator(t_, &line), S_OK);
    program_ += lib_.Text(line);
    // The returned block belongs to the host, which frees it and clears t_ before the next call
    // gets its address.
    lib_.SysFreeString(t_);
    t_ = nullptr;
  }
  // Makes an input string that lives until FreeTexts. strings_ has eight places, so no more than
  // eight texts may be made in between; the tests need three and four.
  BSTR Text(const char16_t* text) { return strings_[used_++] = lib_.SysAllocString(text); }
  void FreeTexts() {
    for (int i = 0; i < used_; ++i) lib_.SysFreeString(strings_[i]);
    used_ = 0;
  }

  Library lib_;
  MachineDefinition record_;
  IDefaults* defaults_ = nullptr;
  IGenerate* generate_ = nullptr;
  IGenerate2* generate2_ = nullptr;
  std::u16string program_;
  BSTR t_ = nullptr;
  BSTR strings_[8] = {};
  int used_ = 0;
};

TEST_F(SiemensHost, FileExchangeMachineWithFixedCycles) {
  record_.ControllerType = 8;
  record_.InterfaceType = 16;
  record_.MacroType = 4;
  // The placeholders take the coordinates with three decimals. There is no %v here, so the speed
  // 500 of MoveTo does not show.
  record_.MoveString = u"R24=%x R25=%y R26=%z\r\nL9810\r\n";
  record_.ReqMeasStringZ = u"R3=1 R24=%x R25=%y R26=%z\r\nL9821\r\n";
  record_.EnableProbeString = u"L9832\r\n";
  Build();

  // The calls stand in program order, since Add just appends. The header and the unit test jump
  // forward to ORVENDZ and ORVEND, labels that come with the last two blocks, so those have to end
  // the program.
  Add(generate_->ProgramHeader(Text(u"L100"), Text(u"BORE CHECK"), &t_));
  Add(generate_->ProgramName(Text(u"BORE"), &t_));
  // On the control, a RENC[29] of at least 1.0 jumps over the mismatch block to ORVREST; otherwise
  // the program shows the message and leaves through ORVEND. The 29 is UnitsAddress.
  Add(defaults_->DefaultInchMMTest(&t_));
  Add(generate2_->get_LoadProbeString(&t_));
  Add(generate2_->get_EnableProbeString(&t_));
  Add(generate_->MoveTo(10, 20, 5, 500, 1, &t_));
  Add(generate_->Measure(10, 20, -5, 0, 0, -1, 100, 2, 2, 1 + 4 * 2, &t_));
  Add(generate_->OutputStoredPointBC(3, 1, 0, &t_));
  Add(generate_->Evaluate(3, 1, &t_));
  Add(defaults_->DefaultExecuteEnd(&t_));
  Add(defaults_->DefaultDisableProbe(&t_));
  FreeTexts();

  // L9833 stands on a line of its own although DisableProbeString has no line end.
  EXPECT_EQ(program_,
            u";BORE CHECK\n"
            u"EXTERN ORVWRITE(INT,STRING[199])\n"
            u"EXTERN ORVWRIST2(REAL,REAL,REAL)\n"
            u"EXTERN ORVWRIST(REAL,REAL)\n"
            u"DEF REAL ORVX,ORVY,ORVZ,ORVR\n"
            u"ORV_VINT[1] = 0\n"
            u"IF ORV_FILE == 0 GOTOF ORV_1\n"
            u"MSG(\"ORV_FILE = 1: RORIRU Failure\")\n"
            u"M0 \n"
            u"GOTOF ORVENDZ ; Semaphore still set ... RORIRU not running\n"
            u"ORV_1:\n"
            u"ORVWRITE(ORV_FILE,1<<\" \"<<7<<\" \"<<\" M \"<<\" \"<<\" 0042004f00520045 \")\n"
            u"L9724\n"
            u"ORVWRITE(-1,\"DELETE RESULT.MPF\")\n"
            u"IF RENC[29] >= 1.0 GOTOF ORVREST\n"
            u"ORVWRITE(ORV_FILE,6<<\" \"<<7<<\" \"<<95)\n"
            u"MSG(\"Program Units do not match Controller\")\n"
            u"ORV_FILE = 0\n"
            u"M0 \n"
            u"GOTOF ORVEND ;END PROGRAM, UNITS MISMATCH\n"
            u"ORVREST: ;REST OF PROGRAM\n"
            u"T1 M6\n"
            u"L9832\n"
            u"R24=10.000 R25=20.000 R26=5.000\nL9810\n"
            u"R3=1 R24=10.000 R25=20.000 R26=-5.000\nL9821\n"
            u"ORVWRITE(ORV_FILE,\"10 7 3 1 0 \"<<RENC[124]<<\" \"<<RENC[125]<<\" \"<<RENC[126]<<\" \"<<0.0 <<\" \"<<0.0)\n"
            u"ORVWRITE(ORV_FILE,\"4 7 3 1\")\n"
            u"ORVWRITE(ORV_FILE,3<<\" \"<<7)\n"
            u"ORVWRITE(ORV_FILE,9<<\" \"<<7)\n"
            u"STOPRE\n"
            u"G4F1.0\n"
            u"ORV_FILE = 1\n"
            u"ORVEND:\n"
            u"L9833\n"
            u"IF ORV_VINT[0] >= 0 GOTOF ORVENDX\n"
            u"MSG(\"ORVANT FUNCTION ERROR \"<<ORV_VINT[0])\n"
            u"M0 \n"
            u"ORVENDX:\n"
            u"ORVENDZ:\n"
            u"M30\n");
}

TEST_F(SiemensHost, NetworkMachineWithExternalProcedures) {
  record_.ControllerType = 9;
  record_.InterfaceType = 2;
  record_.MacroType = 4;  // the network class serves family 64 only
  record_.MoveString = u"ORVMOVE(%x, %y, %z, %v)\r\n";
  record_.ReqMeasString = u"ORVPROBE(%x, %y, %z, %v)\r\n";
  record_.EnableProbeString = u"M19\r\n";
  record_.NumberJoints = 1;
  Build();
  // The controller has written the family it serves back into the host's record.
  EXPECT_EQ(record_.MacroType, 64);

  Add(generate_->ProgramHeader(Text(u"L200"), Text(u"PLANE"), &t_));
  Add(generate_->ProgramName(Text(u"P1"), &t_));
  Add(defaults_->DefaultInchMMTest(&t_));
  Add(generate2_->get_EnableProbeString(&t_));
  // Has to come before the wait: the loop at L1 goes round while ORV_VINT[0] is above 0, so with a
  // 0 it would end at once and the prompt would hold nothing up.
  Add(generate_->SetLocalVariable(110, 1, &t_));
  Add(generate_->PromptTraceField(Text(u"Clean the face"), 2, 0, &t_));
  Add(generate_->WaitLocalVariableZero(110, &t_));
  Add(generate_->MoveWrist(30, 0, &t_));
  Add(generate_->MoveTo(0, 0, 5, 500, 1, &t_));
  // The 100 arrives through %v as 100.0, as the 500 of MoveTo does as 500.0.
  Add(generate_->Measure(0, 0, -1, 0, 0, -1, 100, 2, 2, 0, &t_));
  Add(generate_->OutputStoredPointBC(2, 1, 1, &t_));
  Add(defaults_->DefaultExecuteEnd(&t_));
  Add(defaults_->DefaultDisableProbe(&t_));
  FreeTexts();

  // Differs from the fixed-cycle program where the family matters: G710 sets the units instead of
  // a test, the point is read from $AA_MW, and TRAFOOF appears while L9833 does not.
  EXPECT_EQ(program_,
            u";PLANE\n"
            u"EXTERN ORVWRITE(INT,STRING[199])\n"
            u"EXTERN ORVWRIST2(REAL,REAL,REAL)\n"
            u"EXTERN ORVWRIST(REAL,REAL)\n"
            u"EXTERN ORVMOVE(REAL,REAL,REAL,REAL)\n"
            u"EXTERN ORVPROBE(REAL,REAL,REAL,REAL)\n"
            u"DEF REAL ORVX,ORVY,ORVZ,ORVR\n"
            u"ORV_VINT[1] = 0\n"
            u"IF ORV_FILE == 0 GOTOF ORV_1\n"
            u"MSG(\"ORV_FILE = 1: RORIRU Failure\")\n"
            u"M0 \n"
            u"GOTOF ORVENDZ ; Semaphore still set ... RORIRU not running\n"
            u"ORV_1:\n"
            u"ORVWRITE(ORV_FILE,1<<\" \"<<7<<\" \"<<\" M \"<<\" \"<<\" 00500031 \")\n"
            u"ORVWRITE(-1,\"DELETE RESULT.MPF\")\n"
            u"G710; METRIC\n"
            u"ORV_PRGISMETRIC = true\n"
            u"M19\n"
            u"ORV_VINT[0] = 1\n"
            u"ORVWRITE(ORV_FILE,\"20 7 2 0 Clean the face \")\n"
            u"L1:\n"
            u"G4F0.300\n"
            u"STOPRE\n"
            u"IF ORV_VINT[0] > 0  GOTOB L1 \n"
            u"ORVWRIST(30.0000, 100)\n"
            u"ORVMOVE(0.000, 0.000, 5.000, 500.0)\n"
            u"ORVPROBE(0.000, 0.000, -1.000, 100.0)\n"
            u"ORVWRITE(ORV_FILE,\"10 7 2 1 1 \"<<$AA_MW[X]<<\" \"<<$AA_MW[Y]<<\" \"<<$AA_MW[Z]<<\" \"<<0.0 <<\" \"<<0.0)\n"
            u"ORVWRITE(ORV_FILE,3<<\" \"<<7)\n"
            u"ORVWRITE(ORV_FILE,9<<\" \"<<7)\n"
            u"STOPRE\n"
            u"G4F1.0\n"
            u"ORV_FILE = 1\n"
            u"ORVEND:\n"
            u"IF ORV_VINT[0] >= 0 GOTOF ORVENDX\n"
            u"MSG(\"ORVANT FUNCTION ERROR \"<<ORV_VINT[0])\n"
            u"M0 \n"
            u"ORVENDX:\n"
            u"TRAFOOF\n"
            u"ORVENDZ:\n"
            u"M30\n");
}

}  // namespace
}  // namespace host

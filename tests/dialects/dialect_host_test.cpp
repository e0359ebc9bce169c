// One program per dialect class, end to end through the binary interface as a host
// makes it: libkolvane.so loaded at run time, MakeCtrlr::GetController with a
// machine definition record, every block through UpdateLineTerminator.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The host's declarations first: on Windows the library's record header brings the
// system's COM macros, which must not meet them.
#include "tests/factory/host_interfaces.h"
#include "machines/machine_definition.h"

// Inside namespace host, the host's own declarations win over the library's.
namespace host {
namespace {

using kolvane::machines::MachineDefinition;

// The interfaces of one controller and the strings a step allocates.
struct Session {
  Library* lib;
  IDefaults* defaults;
  IGenerate* generate;
  std::vector<BSTR> strings;
  BSTR S(const char16_t* text) { return strings.emplace_back(lib->SysAllocString(text)); }
};
using Step = std::function<HRESULT(Session&, BSTR*)>;

struct Program {
  const char* name;
  MachineDefinition record;
  std::vector<Step> steps;
  std::u16string expected;
};

// A millimetre machine with id 7 writing LF line ends.
MachineDefinition Machine(int32_t controllerType, int32_t interfaceType) {
  MachineDefinition r;
  r.ControllerType = controllerType;
  r.InterfaceType = interfaceType;
  r.MachineID = 7;
  r.Units = 1;
  r.LineTerminater = 0;
  r.ConnectionText = u"COM2,9600,N,8,1";
  r.MoveString = u"G01X%xY%yZ%zF%v\r\n";
  r.ProgramEndString = u"M30";
  return r;
}

Step Header(const char16_t* name, const char16_t* comment) {
  return [=](Session& s, BSTR* o) { return s.generate->ProgramHeader(s.S(name), s.S(comment), o); };
}
Step Name(const char16_t* name) {
  return [=](Session& s, BSTR* o) { return s.generate->ProgramName(s.S(name), o); };
}
Step MoveTo() {
  return [](Session& s, BSTR* o) { return s.generate->MoveTo(10, 20, 5, 500, 1, o); };
}
Step Measure(double dx, int32_t measType) {
  return [=](Session& s, BSTR* o) { return s.generate->Measure(10, 20, -5, dx, 0, -1, 100, 2, 2, measType, o); };
}
Step StoredPoint() {
  return [](Session& s, BSTR* o) { return s.generate->OutputStoredPointBC(3, 1, 0, o); };
}
Step Evaluate() {
  return [](Session& s, BSTR* o) { return s.generate->Evaluate(3, 1, o); };
}
Step ExecuteEnd() {
  return [](Session& s, BSTR* o) { return s.defaults->DefaultExecuteEnd(o); };
}
Step EndProgram() {
  return [](Session& s, BSTR* o) { return s.defaults->DefaultEndProgram(o); };
}
Step LoadProbe(int32_t tool) {
  return [=](Session& s, BSTR* o) { return s.defaults->DefaultLoadProbe(tool, o); };
}

std::vector<Program> Programs() {
  std::vector<Program> programs;

  Program haas{"Haas", Machine(7, 1), {}, {}};
  haas.record.ReqMeasStringZ = u"G65P9811Z%zF%v\r\n";
  haas.record.DisableProbeString = u"G65P9833";
  haas.steps = {Header(u"O1234", u"BORE"),
                Name(u"AB"),
                LoadProbe(12),
                [](Session& s, BSTR* o) { return s.defaults->DefaultToolOffset(12, 0, 0, 2000, o); },
                MoveTo(),
                Measure(0, 9),
                [](Session& s, BSTR* o) { return s.generate->ProbeRadiusID(s.S(u"P1"), s.S(u"T1"), o); },
                StoredPoint(),
                Evaluate(),
                ExecuteEnd(),
                EndProgram()};
  haas.expected =
      u"O1234 (BORE)\nPOPEN\nDPRNT[1*7*M*00410042]\nG4P1000\nG28G91Z0\nG90G80G40G49\nM06T12\nG00 G43 H12\n"
      u"G01X10.000Y20.000Z5.000F500.0\nG65P9811Z-5.000F100.0\nDPRNT[11*7*P1*T1*#501[54]]\nG4P1000\n"
      u"DPRNT[10*7*3*1*0*#124[54]*#125[54]*#126[54]*0.0*0.0]\nDPRNT[4*7*3*1]\n"
      u"DPRNT[3*7]\nDPRNT[9*7]\nG4P1000\nPCLOS\nG65P9833\nM30\n";
  programs.push_back(std::move(haas));

  Program a950{"Acramatic 950", Machine(11, 1), {}, {}};
  a950.record.ReqMeasString = u"(CLS,L222 X%x Y%y Z%z)\r\nG11E[M245]=0L9999\r\n";
  a950.record.DisableProbeString = u"M52";
  a950.steps = {Header(u"P1", u"BORE"),
                Name(u"AB"),
                LoadProbe(3),
                MoveTo(),
                Measure(0, 0),
                StoredPoint(),
                Evaluate(),
                [](Session& s, BSTR* o) { return s.generate->Comment(s.S(u"DONE"), o); },
                ExecuteEnd(),
                EndProgram()};
  a950.expected =
      u"(PGM,\"P1 BORE\")\n:G71G90G40M26\n(PRT,=\"1 7 M 00410042\")\nM06T3\nG01X10.000Y20.000Z5.000F500.0\n"
      u"(CLS,L222 X10.000 Y20.000 Z-5.000)\nG11E[M245]=0L9999\n"
      u"(PRT,=\"10 7 3 1 0 ;[M124]:9.4; ;[M125]:9.4; ;[M126]:9.4; 0.0  0.0\")\n(PRT,=\"4 7 3 1\")\n"
      u"(MSG,\"DONE\")\n(PRT,=\"3 7\")\n(PRT,=\"9 7\")\n"
      u"Q9999\nM52\nM30\n(DFS, L222)\nG51X[P2]Y[P3]Z[P4]\nG11E[M245]=1L6666\n(MSG,=\"Probe Point Not Found\")\n"
      u"(PRT,=\"15 7\")\nQ6666(ENS)\n";
  programs.push_back(std::move(a950));

  const std::u16string a2100Probe = u"G51 X%x Y%y Z%z\r\n(IF [$PROBE_HIT] EQ 0 GOTO [_6666])\r\n";
  const std::u16string a2100Point =
      u"(WTF,\"10 7 3 1 0 ;[$PRB_POS_PC(X)]:9.4; ;[$PRB_POS_PC(Y)]:9.4; ;[$PRB_POS_PC(Z)]:9.4; 0.0 0.0) "
      u"\\n\\r\")\n";
  const std::u16string a2100Alarm =
      u"(GOTO [_9999])\n[_6666]\n(ALM,\"Probe Point Not Found\")\n(WTF,\"15 7\\n\\r\")\n[_9999]\n";

  Program a2100{"Acramatic 2100 on journal files", Machine(12, 16), {}, {}};
  a2100.record.ReqMeasString = a2100Probe;
  a2100.record.DisableProbeString = u"M5";
  a2100.steps = {Header(u"P1", u"BORE"), Name(u"AB"), MoveTo(),     Measure(0, 0),
                 StoredPoint(),          Evaluate(),  ExecuteEnd(), EndProgram()};
  a2100.expected =
      u"(PGM,\"P1 BORE\")\n:G71G90G40M26\n(FIL,\"DATA.TXT\")\n(WTF,\"1 7 M AB\\n\\r\")\n"
      u"G01X10.000Y20.000Z5.000F500.0\nG51 X10.000 Y20.000 Z-5.000\n(IF [$PROBE_HIT] EQ 0 GOTO [_6666])\n" +
      a2100Point + u"(WTF,\"4 7 3 1\\n\\r\")\n(WTF,\"3 7\\n\\r\")\n(WTF,\"9 7\\n\\r\")\n" + a2100Alarm +
      u"(FIL,F3)\n(FIL,\"DONE.TXT\")\n(WTF,\"TATA\")\n(FIL,F3)\nM5\nM30\n";
  programs.push_back(std::move(a2100));

  Program a2100pi{"Acramatic 2100 on the network", Machine(12, 2), {}, {}};
  a2100pi.record.ReqMeasString = a2100Probe;
  a2100pi.record.VariablesBase = 100;
  a2100pi.steps = {Header(u"P1", u"BORE"), Name(u"AB"), MoveTo(),     Measure(0, 0),
                   StoredPoint(),          Evaluate(),  ExecuteEnd(), EndProgram()};
  a2100pi.expected =
      u"(PGM,\"P1 BORE\")\n:G71G90G40M26\n(FIL,=\"C:\\Journal\\Measurement.cnj\" [F0])\n[#110] = 0.0\n"
      u"[#111] = 0.0\n(WTF,\"1 7 M 00410042\\n\\r\")\n"
      u"G01X10.000Y20.000Z5.000F500.0\nG51 X10.000 Y20.000 Z-5.000\n(IF [$PROBE_HIT] EQ 0 GOTO [_6666])\n" +
      a2100Point + u"(WTF,\"4 7 3 1\\n\\r\")\n(CLS \"SYNCH\")\n[#110] = 4 \n(WTF,\"3 7\\n\\r\")\n(WTF,\"9 7\\n\\r\")\n" +
      a2100Alarm +
      u"(FIL, [F2])M30\n(DFS \"SYNCH\")\nN1\nG4P100\nIF[#110 GT 0] GOTO 1\n[#112] = [$PRB_POS_PC(X)]\n"
      u"[#113] = [$PRB_POS_PC(Y)]\n[#114] = [$PRB_POS_PC(Z)]\n(ENS)\nM30\n";
  programs.push_back(std::move(a2100pi));

  Program tosnuc{"Tosnuc 888", Machine(16, 16), {}, {}};
  tosnuc.record.ReqMeasStringZ = u"G201Z%zR%rQ1F%f\r\n";
  tosnuc.steps = {Header(u"O1234", u"BORE"),
                  Name(u"AB"),
                  LoadProbe(5),
                  [](Session& s, BSTR* o) { return s.defaults->DefaultWorkOffsetName(s.S(u"H905"), o); },
                  [](Session& s, BSTR* o) { return s.defaults->DefaultWorkOffset(o); },
                  MoveTo(),
                  Measure(-1, 1),
                  StoredPoint(),
                  Evaluate(),
                  ExecuteEnd(),
                  EndProgram()};
  tosnuc.expected =
      u"O1234\n( PROGRAM 1234 )\n(BORE)\nG71\nG90\nG80\nG40\nG17\nG73Z[V1203]\n"
      u"[OT,1(START)V0,1]\n[OT,1(97 7)V0,1(1 7 M)V0,1]\n[OT,1(98 7)V0,1(00410042)V0,1]\n"
      u"T10005\nM06\nG43H5\nG57H905\n[OT,1(7 7 )V3021,45,( )V3022,45,( )V3023,45]\n"
      u"G01X10.000Y20.000Z5.000F500.0\nG200X10.0000Y20.0000Z-5.0000Q1\nG201X-1R3.000Q1F100.0\n"
      u"[OT,1(10 7 3)V0,1,(1 0 )V124,45,( )V125,45,( )V126,45,( 0.0)V0,1,( 0.0)V0,1]\n"
      u"[OT,1(4 7)V0,1,(3 1)V0,1]\n[OT,1(3 7)V0,1]\n[OT,1(9 7)V0,1]\nN9999\n[OT,1(END)V0,1]\nM30\n";
  programs.push_back(std::move(tosnuc));
  return programs;
}

TEST(DialectHost, OneProgramPerClass) {
  Library lib;
  ASSERT_TRUE(lib.Load(KOLVANE_LIBRARY_PATH)) << host_loader::LastError();
  for (Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    IMakeCtrlr* make = nullptr;
    ASSERT_EQ(lib.Create(CLSID_MakeCtrlr, IID_IMakeCtrlr, reinterpret_cast<void**>(&make)), S_OK);
    Session s{&lib, nullptr, nullptr, {}};
    ASSERT_EQ(make->GetController(reinterpret_cast<LONG*>(&p.record), &s.defaults), S_OK);
    make->Release();
    ASSERT_EQ(s.defaults->QueryInterface(&IID_IGenerate, reinterpret_cast<void**>(&s.generate)), S_OK);
    std::u16string program;
    for (const Step& step : p.steps) {
      BSTR block = nullptr, line = nullptr;
      ASSERT_EQ(step(s, &block), S_OK) << "after " << program.size() << " characters";
      ASSERT_EQ(s.generate->UpdateLineTerminator(block, &line), S_OK);
      program += lib.Text(line);
      lib.SysFreeString(block);
    }
    for (BSTR text : s.strings) lib.SysFreeString(text);
    EXPECT_EQ(program, p.expected);
    s.generate->Release();
    EXPECT_EQ(s.defaults->Release(), 0u);
  }
  EXPECT_EQ(lib.DllCanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace host

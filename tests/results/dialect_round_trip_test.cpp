// Every dialect class's records, round trip: the statements that the class itself
// generates are printed as its control prints them, with known values, and read
// back with the dialect's form to the same values. The Haas and Mazak variants
// print DPRNT; Heidenhain, Okuma, Siemens 840D, the Acramatic 2100 and 950 and the Tosnuc 888
// their own statements (dialect_forms_test.cpp covers the forms from their
// descriptions; this file proves the classes print what the forms read).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "control_printers.h"
#include "dialects/acramatic2100.h"
#include "dialects/acramatic2100_pi.h"
#include "dialects/acramatic950.h"
#include "dialects/haas.h"
#include "dialects/heidenhain.h"
#include "dialects/mazak.h"
#include "dialects/mazak_integrex.h"
#include "dialects/okuma.h"
#include "dialects/siemens_file.h"
#include "dialects/tosnuc888.h"
#include "machines/machine_definition.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "results/record_reader.h"
#include "tests/dialects/side_file_blocks.h"
#include "tests/support/portable.h"

namespace kolvane::results {
namespace {

using testing::FanucNumbers;
using testing::Values;

// A dialect class with its record; Text runs one operation, which must succeed.
template <class Controller>
class Machine {
 public:
  template <class... Args>
  explicit Machine(int32_t id, int32_t units, Args&&... args) : controller(std::forward<Args>(args)...) {
    record.MachineID = id;
    record.Units = units;
  }
  void Attach() { ASSERT_EQ(controller.SetMachineDef(machines::AddressOf(&record)), S_OK); }
  std::string Text(const std::function<HRESULT(Controller&, BSTR*)>& op) {
    platform::Bstr out;
    EXPECT_EQ(op(controller, out.out()), S_OK);
    return platform::ToUtf8(out.str()) + "\r\n";  // some records end without a line end
  }

  machines::MachineDefinition record;
  Controller controller;
};

MeasuredResults ReadAll(const char* dialect, const std::string& output, size_t otherLines = 0) {
  const MeasuredResults r = ReadRecords(output, *FindDialect(dialect)->form);
  EXPECT_TRUE(r.malformed.empty()) << dialect << ": line " << r.malformed[0].line << " field " << r.malformed[0].field
                                   << ": " << r.malformed[0].message << "\n"
                                   << output;
  EXPECT_EQ(r.otherLines.size(), otherLines) << output;
  return r;
}

// ---- DPRNT: Haas, Mazak, Mazak Integrex ----

TEST(DialectRoundTrip, HaasRecordsWithTheirDwells) {
  Machine<dialects::CHaas> m(5, 1);
  m.record.MacroType = 2;
  m.record.TableAddress = 5061;
  m.record.RptMeasX = 185, m.record.RptMeasY = 186, m.record.RptMeasZ = 187;
  m.Attach();
  const Values values{{"#33", 0.25}, {"#185", 12.5}, {"#186", -3.25}, {"#187", 0.5}, {"#5061", 90.0}};
  std::string output;
  for (const auto& op : std::vector<std::function<HRESULT(dialects::CHaas&, BSTR*)>>{
           [](auto& c, BSTR* o) { return c.ProgramName(u"SHAFT", o); },
           [](auto& c, BSTR* o) { return c.ProgramName(u"SHAFT-CENTRE-12", o); },
           [](auto& c, BSTR* o) { return c.ProbeRadiusID(u"PRB", u"TIP", o); },
           [](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 1, o); },
           [](auto& c, BSTR* o) { return c.Evaluate(7, 9, o); },
           [](auto& c, BSTR* o) { return c.DefaultExecuteEnd(o); }})
    output += testing::PrintDprnt(m.Text(op), values, FanucNumbers::kBlankPadded);
  const MeasuredResults r = ReadAll("haas", output);
  EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{1, 5}, 'M', "SHAFT"}, {{2, 5}, 'M', "SHAFT-CENTRE-12"}}));
  EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{4, 5}, "PRB", "TIP", 0.25, false, 0, 0, 0}}));
  EXPECT_EQ(r.points, (std::vector<StoredPoint>{{{5, 5}, 7, 9, 1, 12.5, -3.25, 0.5, 90.0, 0.0}}));
  EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{6, 5}, 7, 9}}));
  EXPECT_EQ(r.events.size(), 2u);
}

TEST(DialectRoundTrip, MazakAndIntegrexStoredPoints) {
  const Values values{{"#124", 1.5}, {"#125", -2.5}, {"#126", 10.0}, {"#127", 370.0}, {"#128", -10.125}};
  Machine<dialects::CMazak> mazak(4, 1);
  mazak.Attach();
  std::string output;
  auto point = [](int index) {
    return [index](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, index, o); };
  };
  output += testing::PrintDprnt(mazak.Text(point(1)), values, FanucNumbers::kZeroPadded);
  mazak.record.TableAddress = 1;
  mazak.record.Table2Address = 1;
  output += testing::PrintDprnt(mazak.Text(point(2)), values, FanucNumbers::kZeroPadded);
  EXPECT_EQ(ReadAll("mazak", output).points,
            (std::vector<StoredPoint>{{{1, 4}, 7, 9, 1, 1.5, -2.5, 10.0, 0.0, 0.0},
                                      {{2, 4}, 7, 9, 2, 1.5, -2.5, 10.0, 370.0, -10.125}}));

  const test_support::TempDir directory;  // without Integrex.txt
  Machine<dialects::CMazakIntegrex> integrex(4, 1, directory.path());
  integrex.record.TableAddress = 1;
  integrex.record.Table2Address = 1;
  integrex.Attach();
  EXPECT_EQ(ReadAll("mazak-integrex", testing::PrintDprnt(integrex.Text(point(3)), values)).points,
            (std::vector<StoredPoint>{{{1, 4}, 7, 9, 3, 1.5, -2.5, 10.0, 370.0, 0.0}}));
}

// ---- Heidenhain: the format file that the program header hands to F-PRINT ----

TEST(DialectRoundTrip, HeidenhainFormatFileInMillimetreAndInchPrograms) {
  for (const int32_t units : {1, 0}) {
    SCOPED_TRACE(units == 1 ? "millimetre" : "inch");
    const test_support::TempDir directory;  // without CNC_HEID.INI
    Machine<dialects::CHeidenhain> m(3, units, directory.path());
    m.Attach();
    std::u16string text;
    for (const auto& op : std::vector<std::function<HRESULT(dialects::CHeidenhain&, BSTR*)>>{
             [](auto& c, BSTR* o) { return c.ProgramNumber(1, o); },
             [](auto& c, BSTR* o) { return c.ProgramHeader(u"PLATE.H", u"", o); },
             [](auto& c, BSTR* o) { return c.ProgramName(u"PARTS\\PLATE 2", o); },
             [](auto& c, BSTR* o) { return c.ProbeRadiusID(u"PRB1", u"TIP1", o); },
             [](auto& c, BSTR* o) { return c.Comment(u"START", o); }}) {
      platform::Bstr out;
      const HRESULT hr = op(m.controller, out.out());
      EXPECT_TRUE(hr == S_OK || hr == S_FALSE);
      text += out.str();
    }
    const dialects::testing::SplitText split = dialects::testing::SplitSideFiles(text);
    ASSERT_TRUE(split.wellFormed);
    ASSERT_EQ(split.files.size(), 2u);
    EXPECT_EQ(split.files[1].name, u"PLATE.A");
    const Values values{{"Q78", 3},  {"YEAR4", 2024}, {"MONTH", 5},     {"DAY", 6},      {"HOUR", 13}, {"MIN", 45},
                        {"SEC", 2},  {"Q50", 12.5},   {"Q51", -3.25},   {"Q52", 0.0625}, {"Q74", 1.5}};
    const MeasuredResults r =
        ReadAll("heidenhain", testing::PrintFPrint(platform::ToUtf8(split.files[1].text), values));
    EXPECT_EQ(r.timestamps, (std::vector<TimestampRecord>{{{1, 3}, 2024, 5, 6, 13, 45, 2}}));
    EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{2, 3}, units == 1 ? 'M' : 'I', "PARTS/PLATE 2"}}));
    EXPECT_EQ(r.workOffsets, (std::vector<WorkOffsetRecord>{{{3, 3}, 12.5, -3.25, 0.0625}}));
    EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{4, 3}, "PRB1", "TIP1", 1.5, false, 0, 0, 0}}));
  }
}

// ---- Okuma: PUT and WRITE ----

TEST(DialectRoundTrip, OkumaRecordsOnDevice1AndInTheResultFile) {
  const Values values{{"VS40", 12.5},       {"VS41", -3.25},      {"VS42", 0.5},         {"VS43", 90.0},
                      {"VS44", -45.5},      {"VZOFX[3]", -250.0}, {"VZOFY[3]", 100.125}, {"VZOFZ[3]", 0.0}};
  for (const int32_t interfaceType : {1, 16}) {
    SCOPED_TRACE(interfaceType == 16 ? "result file" : "device 1");
    Machine<dialects::COkuma> m(3, 1);
    m.record.InterfaceType = interfaceType;
    m.record.MacroBase = u"9000";
    m.record.NumProbingAxes = 0;
    m.Attach();
    std::string program;
    auto add = [&](const std::function<HRESULT(dialects::COkuma&, BSTR*)>& op) { program += m.Text(op); };
    add([](auto& c, BSTR* o) { return c.ProgramName(u"PART7", o); });
    add([](auto& c, BSTR* o) { return c.Evaluate(7, 9, o); });
    add([](auto& c, BSTR* o) { return c.AlignmentID(-1, 2147483647, o); });
    add([](auto& c, BSTR* o) { return c.DefaultWorkOffsetName(u"H3", o); });
    add([](auto& c, BSTR* o) { return c.DefaultWorkOffset(o); });
    add([](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 1, o); });
    m.record.TableAddress = 5061;
    m.record.Table2Address = 5062;
    add([](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 2, o); });
    // After a single-axis hit along Y the point carries the first table only.
    m.record.NumProbingAxes = 1;
    add([](auto& c, BSTR* o) { return c.Measure(1, 2, 3, 0, 1, 0, 100, 0.2, 0.1, 5, o); });
    add([](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 3, o); });
    add([](auto& c, BSTR* o) { return c.ProgramName(u"", o); });  // written by the next WRITE
    add([](auto& c, BSTR* o) { return c.PromptTraceField(u"TURN PART", 1, 2, o); });  // comments: printed nowhere
    add([](auto& c, BSTR* o) { return c.DefaultExecuteEnd(o); });
    for (const char separator : {' ', ','}) {
      const MeasuredResults r = ReadAll("okuma", testing::PrintPutWrite(program, values, separator));
      EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{1, 3}, 'M', "PART7"}, {{11, 3}, 'M', ""}}));
      EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{5, 3}, 7, 9}}));
      EXPECT_EQ(r.alignments, (std::vector<ElementRecord>{{{6, 3}, -1, 2147483647}}));
      EXPECT_EQ(r.workOffsets, (std::vector<WorkOffsetRecord>{{{7, 3}, -250.0, 100.125, 0.0}}));
      EXPECT_EQ(r.points, (std::vector<StoredPoint>{{{8, 3}, 7, 9, 1, 12.5, -3.25, 0.5, 0.0, 0.0},
                                                    {{9, 3}, 7, 9, 2, 12.5, -3.25, 0.5, 90.0, -45.5},
                                                    {{10, 3}, 7, 9, 3, 12.5, -3.25, 0.5, 90.0, 0.0}}));
      EXPECT_TRUE(r.prompts.empty());
      EXPECT_EQ(r.events, (std::vector<EventRecord>{{{12, 3}, kRecordExecuteEnd}, {{13, 3}, kRecordExecutionDone}}));
    }
  }
}

// ---- Acramatic 2100 and 950 ----

template <class Controller>
std::string AcramaticRun(Machine<Controller>& m) {
  std::string program;
  auto add = [&](const std::function<HRESULT(Controller&, BSTR*)>& op) { program += m.Text(op); };
  add([](auto& c, BSTR* o) { return c.ProgramName(u"C:\\PARTS\\PLATE 2", o); });
  add([](auto& c, BSTR* o) { return c.ProbeRadiusID(u"PRB1", u"TIP1", o); });
  add([](auto& c, BSTR* o) { return c.DefaultWorkOffset(o); });
  add([](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 1, o); });
  m.record.TableAddress = 12;
  m.record.Table2Address = 13;
  add([](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 2, o); });
  m.record.Table2Address = 0;
  add([](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 3, o); });
  add([](auto& c, BSTR* o) { return c.Evaluate(-1, 2147483647, o); });
  add([](auto& c, BSTR* o) { return c.AlignmentID(1, 2, o); });
  add([](auto& c, BSTR* o) { return c.PromptTraceField(u"TURN PART", 1, 2, o); });  // a message: printed nowhere
  add([](auto& c, BSTR* o) { return c.DefaultExecuteEnd(o); });
  add([](auto& c, BSTR* o) { return c.DefaultEndProgram(o); });
  return program;
}

TEST(DialectRoundTrip, Acramatic2100OnTheSerialPortInAFileAndOnTheNetwork) {
  const Values values{{"#DX", -250.125}, {"#DY", 0.5},    {"#DZ", 3.0},     {"#TIPRAD", 1.5},
                      {"$TOOL_DATA(3)X_PRB_OFFSET", 0.01}, {"$TOOL_DATA(3)Y_PRB_OFFSET", -0.02},
                      {"$TOOL_DATA(3)LENGTH", 150.25},     {"$PRB_POS_PC(X)", 12.5}, {"$PRB_POS_PC(Y)", -3.25},
                      {"$PRB_POS_PC(Z)", 0.0625},          {"M12", 90.0}, {"M13", -45.5}};
  // In a file the end of the program also writes TATA, into DONE.TXT.
  auto check = [&](const char* dialect, const std::string& program, char units, const std::string& name,
                   size_t otherLines) {
    for (const bool literal : {false, true}) {
      SCOPED_TRACE(std::string(dialect) + (literal ? ", \\n\\r printed as it stands" : ""));
      const MeasuredResults r = ReadAll(dialect, testing::PrintAcramatic(program, values, literal), otherLines);
      EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{1, 5}, units, name}}));
      EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{2, 5}, "PRB1", "TIP1", 1.5, false, 0, 0, 0},
                                                    {{3, 5}, "PRB1", "TIP1", 1.5, true, 0.01, -0.02, 150.25}}));
      EXPECT_EQ(r.workOffsets, (std::vector<WorkOffsetRecord>{{{4, 5}, -250.125, 0.5, 3.0}}));
      EXPECT_EQ(r.points, (std::vector<StoredPoint>{{{5, 5}, 7, 9, 1, 12.5, -3.25, 0.0625, 0.0, 0.0},
                                                    {{6, 5}, 7, 9, 2, 12.5, -3.25, 0.0625, 90.0, -45.5},
                                                    {{7, 5}, 7, 9, 3, 12.5, -3.25, 0.0625, 90.0, 0.0}}));
      EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{8, 5}, -1, 2147483647}}));
      EXPECT_EQ(r.alignments, (std::vector<ElementRecord>{{{9, 5}, 1, 2}}));
      EXPECT_TRUE(r.prompts.empty());
      EXPECT_EQ(r.events, (std::vector<EventRecord>{{{10, 5}, kRecordExecuteEnd},
                                                    {{11, 5}, kRecordExecutionDone},
                                                    {{12, 5}, kRecordProbeMissed}}));
    }
  };
  for (const int32_t interfaceType : {1, 16}) {
    Machine<dialects::CSiemensA2100> serial(5, 1);
    serial.record.InterfaceType = interfaceType;
    serial.record.ConnectionText = u"COM2,9600,N,8,1";
    serial.record.ToolLocation = 3;
    serial.Attach();
    check("acramatic2100", AcramaticRun(serial), 'M', "C:\\PARTS\\PLATE 2", interfaceType == 16 ? 1 : 0);
  }
  Machine<dialects::CSiemensA2100PI> network(5, 0);
  network.record.InterfaceType = 2;
  network.record.ToolLocation = 3;
  network.Attach();
  check("acramatic2100-network", AcramaticRun(network), 'I', "C:\\PARTS\\PLATE 2", 0);
}

TEST(DialectRoundTrip, Acramatic950PrintStatements) {
  Machine<dialects::CAcramatic950> m(5, 1);
  m.record.ToolLocation = 3;
  m.Attach();
  const Values values{{"T1", 1.5},         {"T2", -0.25},  {"T3", 10.0},    {"TWR,3,X", 0.01}, {"TWR,3,Y", -0.02},
                      {"TDA,3,L", 150.25}, {"M124", 12.5}, {"M125", -3.25}, {"M126", 0.0625}, {"M12", 90.0},
                      {"M13", -45.5}};
  std::string program = m.Text([](auto& c, BSTR* o) { return c.ProgramName(u"ABCDEFGHIJK", o); });  // 2 pieces
  program += AcramaticRun(m);
  // ProbeRadiusID's code-12 record always comes as two pieces; T1 holds the tip
  // radius for records 7 and 11 alike, as the program sets it.
  const MeasuredResults r = ReadAll("acramatic950", testing::PrintAcramatic(program, values));
  EXPECT_EQ(r.programs,
            (std::vector<ProgramNameRecord>{{{1, 5}, 'M', "ABCDEFGHIJK"}, {{3, 5}, 'M', "C:\\PARTS\\PLATE 2"}}));
  EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{5, 5}, "PRB1", "TIP1", 1.5, false, 0, 0, 0},
                                                {{6, 5}, "PRB1", "TIP1", 1.5, true, 0.01, -0.02, 150.25}}));
  EXPECT_EQ(r.workOffsets, (std::vector<WorkOffsetRecord>{{{8, 5}, 1.5, -0.25, 10.0}}));
  EXPECT_EQ(r.points, (std::vector<StoredPoint>{{{9, 5}, 7, 9, 1, 12.5, -3.25, 0.0625, 0.0, 0.0},
                                                {{10, 5}, 7, 9, 2, 12.5, -3.25, 0.0625, 90.0, -45.5},
                                                {{11, 5}, 7, 9, 3, 12.5, -3.25, 0.0625, 90.0, 0.0}}));
  EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{12, 5}, -1, 2147483647}}));
  EXPECT_EQ(r.alignments, (std::vector<ElementRecord>{{{13, 5}, 1, 2}}));
  EXPECT_TRUE(r.prompts.empty());
  EXPECT_EQ(r.events, (std::vector<EventRecord>{
                          {{14, 5}, kRecordExecuteEnd}, {{15, 5}, kRecordExecutionDone}, {{16, 5}, kRecordProbeMissed}}));
}

// ---- Tosnuc 888 ----

TEST(DialectRoundTrip, Tosnuc888OutputStatements) {
  const Values values{{"V1", 1.5},     {"V4403", 0.01}, {"V4404", -0.02}, {"V4401", 150.25}, {"V3021", -250.125},
                      {"V3022", 0.5},  {"V3023", 3.0},  {"V124", 12.5},   {"V125", -3.25},   {"V126", 0.0625},
                      {"V5061", 90.0}, {"V5062", -45.5}};
  for (const int32_t interfaceType : {1, 16}) {
    SCOPED_TRACE(interfaceType == 16 ? "file" : "channel 1");
    Machine<dialects::CTosnuc888> m(5, 1);
    m.record.InterfaceType = interfaceType;
    m.Attach();
    std::string program;
    auto add = [&](const std::function<HRESULT(dialects::CTosnuc888&, BSTR*)>& op) { program += m.Text(op); };
    add([](auto& c, BSTR* o) { return c.ProgramName(u"PART7", o); });  // a head, 16 and 4 digits
    add([](auto& c, BSTR* o) { return c.ProbeRadiusID(u"PRB", u"TIP", o); });
    add([](auto& c, BSTR* o) { return c.DefaultWorkOffsetName(u" h905 ", o); });
    add([](auto& c, BSTR* o) { return c.DefaultWorkOffset(o); });
    add([](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 2, o); });
    m.record.TableAddress = 5061;
    m.record.Table2Address = 5062;
    add([](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 3, o); });
    add([](auto& c, BSTR* o) { return c.Evaluate(7, 9, o); });
    add([](auto& c, BSTR* o) { return c.AlignmentID(-1, 2147483647, o); });
    add([](auto& c, BSTR* o) { return c.PromptTraceField(u"TURN PART", 1, 2, o); });  // a comment
    add([](auto& c, BSTR* o) { return c.DefaultExecuteEnd(o); });
    add([](auto& c, BSTR* o) { return c.DefaultEndProgram(o); });
    const bool file = interfaceType == 16;
    const MeasuredResults r = ReadAll("tosnuc888", testing::PrintOt(program, values), file ? 2 : 0);
    const size_t first = file ? 2 : 1;  // after the START marker
    EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{first, 5}, 'M', "PART7"}}));
    EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{first + 3, 5}, "P", "T", 1.5, false, 0, 0, 0},
                                                  {{first + 4, 5}, "P", "T", 1.5, true, 0.01, -0.02, 150.25}}));
    EXPECT_EQ(r.workOffsets, (std::vector<WorkOffsetRecord>{{{first + 5, 5}, -250.125, 0.5, 3.0}}));
    EXPECT_EQ(r.points, (std::vector<StoredPoint>{{{first + 6, 5}, 7, 9, 2, 12.5, -3.25, 0.0625, 0.0, 0.0},
                                                  {{first + 7, 5}, 7, 9, 3, 12.5, -3.25, 0.0625, 90.0, -45.5}}));
    EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{first + 8, 5}, 7, 9}}));
    EXPECT_EQ(r.alignments, (std::vector<ElementRecord>{{{first + 9, 5}, -1, 2147483647}}));
    EXPECT_TRUE(r.prompts.empty());
    EXPECT_EQ(r.events.size(), 2u);
  }
}

// ---- Siemens 840D: ORVWRITE, every macro family ----

TEST(DialectRoundTrip, SiemensOrvWriteRecordsOfEveryFamily) {
  const Values values{{"$AA_MW[X]", 12.5},  {"$AA_MW[Y]", -3.25}, {"$AA_MW[Z]", 0.0000125}, {"RENC[124]", 12.5},
                      {"RENC[125]", -3.25}, {"RENC[126]", 0.0000125}, {"ORVX", 12.5},      {"ORVY", -3.25},
                      {"ORVZ", 0.0000125},  {"$AA_IW[A]", 90.0},  {"$AA_IW[B]", -45.5},    {"ORVR", 1.5},
                      {"RENP[501]", 0.75},  {"R10", 20.5},        {"R11", 21.25}};
  for (const int32_t family : {64, 4, 32}) {
    SCOPED_TRACE(testing::Format("family %d", family));
    Machine<dialects::CSiemensFile> m(5, 1);
    m.record.MacroType = family;
    m.record.ProbeSizeAddress = 501;
    m.Attach();
    std::string program;
    for (const auto& op : std::vector<std::function<HRESULT(dialects::CSiemensFile&, BSTR*)>>{
             [](auto& c, BSTR* o) { return c.ProgramName(u"AB", o); },
             [](auto& c, BSTR* o) { return c.ProbeRadiusID(u"P1", u"T1", o); },
             [](auto& c, BSTR* o) { return c.PromptTraceField(u"TURN PART", 2, 0, o); },
             [](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 1, o); },
             [](auto& c, BSTR* o) { return c.Evaluate(-1, 2147483647, o); },
             [](auto& c, BSTR* o) { return c.AlignmentID(7, 8, o); },
             [](auto& c, BSTR* o) { return c.DefaultExecuteEnd(o); }})
      program += m.Text(op);
    const MeasuredResults r = ReadAll("siemens", testing::PrintOrvWrite(program, values), 0);
    EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{1, 5}, 'M', "AB"}})) << program;
    ASSERT_EQ(r.probes.size(), 1u) << program;
    EXPECT_EQ(r.probes[0].probe, "P1");
    EXPECT_EQ(r.probes[0].tip, "T1");
    EXPECT_EQ(r.prompts, (std::vector<PromptRecord>{{{3, 5}, 2, 0, "TURN PART"}})) << program;
    ASSERT_EQ(r.points.size(), 1u) << program;
    EXPECT_EQ(r.points[0].high, 7);
    EXPECT_EQ(r.points[0].low, 9);
    EXPECT_EQ(r.points[0].index, 1);
    EXPECT_EQ(r.points[0].x, 12.5);
    EXPECT_EQ(r.points[0].y, -3.25);
    EXPECT_EQ(r.points[0].z, 0.0000125);
    EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{5, 5}, -1, 2147483647}})) << program;
    EXPECT_EQ(r.alignments, (std::vector<ElementRecord>{{{6, 5}, 7, 8}})) << program;
    EXPECT_EQ(r.events.size(), 2u) << program;
  }
}

}  // namespace
}  // namespace kolvane::results

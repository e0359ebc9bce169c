// The base dialect's own records, round trip: the statements that CController
// generates are printed as a FANUC control prints them, with known values in the
// #n[ab] fields and in each of the number forms, and the reader gives back the
// values that were printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "control_printers.h"
#include "generation/controller.h"
#include "generation/result_records.h"
#include "machines/machine_definition.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "results/record_reader.h"

namespace kolvane::results {
namespace {

using testing::FanucNumbers;
using testing::Format;
using testing::PrintDprnt;
using testing::Values;

using Op = std::function<HRESULT(generation::CController&, BSTR*)>;

// Bundles the base controller with its machine record. left and right become the two digits of the
// [ab] format in the generated statements, so they decide how many decimals a printed value keeps.
class Machine {
 public:
  Machine(int32_t id, int32_t units, int32_t macroType, int32_t left, int32_t right) {
    record.MachineID = id;
    record.Units = units;
    record.MacroType = macroType;
    record.LeftPrecison = left;
    record.RightPrecision = right;
  }
  // Hands over the record's address, so later changes to the record, such as clearing the table
  // addresses, are expected to show in the next statement. The record is declared before the
  // controller and outlives it.
  void Attach() { ASSERT_EQ(controller.SetMachineDef(machines::AddressOf(&record)), S_OK); }
  // The generated text of op, which must succeed.
  std::string Text(const Op& op) {
    platform::Bstr out;
    const HRESULT hr = op(controller, out.out());
    EXPECT_EQ(hr, S_OK);
    return platform::ToUtf8(out.str()) + "\r\n";  // PromptTraceField ends without a line end
  }

  machines::MachineDefinition record;
  generation::CController controller;
};

// The value as the control prints it with right digits after the point.
double Printed(double value, int right) { return std::stod(Format("%.*f", right, value)); }

// The digits before and after the decimal point in a #n[ab] field.
struct Precision {
  int left, right;
};

TEST(FanucRoundTrip, EveryRecordOfTheBaseDialectReadsBackInEveryNumberForm) {
  // The last pair has no decimals at all: 0.0625 then comes back as 0. Expected values therefore
  // pass through Printed, which rounds them to the same number of digits.
  const Precision precisions[] = {{5, 4}, {4, 3}, {6, 3}, {4, 0}};
  const FanucNumbers forms[] = {FanucNumbers::kCompact, FanucNumbers::kBlankPadded, FanucNumbers::kZeroPadded};
  for (const Precision p : precisions) {
    for (const FanucNumbers form : forms) {
      SCOPED_TRACE(Format("precision [%d%d], number form %d", p.left, p.right, static_cast<int>(form)));
      Machine m(3, 1, 4, p.left, p.right);
      // Only the first table gets an address, so the second angle of both points is expected as
      // 0.0.
      m.record.TableAddress = 5061;
      m.Attach();
      const Values work{{"#31", -250.125}, {"#32", 0.0625}, {"#33", -0.5}};
      const Values first{{"#124", 12.5}, {"#125", -3.25}, {"#126", 0.5}, {"#5061", 90.0}};
      // Extremes for the format: 0.0004 vanishes with three decimals, and 99999.25 has five digits
      // before the point, more than the four that some of the precisions allow, yet must be read
      // back in full.
      const Values second{{"#124", -1234.5678}, {"#125", 0.0004}, {"#126", 99999.25}, {"#5061", -45.125}};
      const Values probe{{"#501", 3.0125}};
      const Values none;

      std::string output;
      // Appends to one common output, so every record's expected line follows from the order of
      // the calls below. Each call brings the values of its own variables.
      auto print = [&](const Op& op, const Values& values) { output += PrintDprnt(m.Text(op), values, form); };
      print([](auto& c, BSTR* o) { return c.ProgramName(u"PLANE 1", o); }, none);
      print([](auto& c, BSTR* o) { return c.PromptTraceField(u"CLEAN THE TOP FACE", 2, 0, o); }, none);
      print([](auto& c, BSTR* o) { return c.ProbeRadiusID(u"PRB1", u"TIP2", o); }, probe);
      print([](auto& c, BSTR* o) { return c.DefaultInchMMTest(o); }, none);
      print([](auto& c, BSTR* o) { return c.DefaultWorkOffset(o); }, work);
      print([](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 1, o); }, first);
      print([](auto& c, BSTR* o) { return c.OutputStoredPointBC(7, 9, 2, o); }, second);
      // INT32_MAX here and INT32_MIN in the next call test the full range of an element number,
      // sign included.
      print([](auto& c, BSTR* o) { return c.Evaluate(-1, INT32_MAX, o); }, none);
      print([](auto& c, BSTR* o) { return c.AlignmentID(INT32_MIN, 5, o); }, none);
      print([](auto& c, BSTR* o) { return c.DefaultTempComp(u"20.5 C", o); }, none);
      print([](auto& c, BSTR* o) { return c.DefaultExecuteEnd(o); }, none);

      const MeasuredResults r = ReadRecords(output, FanucForm());
      EXPECT_TRUE(r.malformed.empty()) << r.malformed[0].message << "\n" << output;
      EXPECT_TRUE(r.otherLines.empty()) << output;
      EXPECT_EQ(r.records, 12u) << output;
      EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{1, 3}, 'M', "PLANE 1"}}));
      EXPECT_EQ(r.prompts, (std::vector<PromptRecord>{{{2, 3}, 2, 0, "CLEAN THE TOP FACE"}}));
      EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{3, 3}, "PRB1", "TIP2", Printed(3.0125, p.right), false, 0, 0, 0}}));
      EXPECT_EQ(r.errors, (std::vector<ErrorRecord>{{{4, 3}, kErrorUnitsMismatch}}));
      EXPECT_EQ(r.workOffsets, (std::vector<WorkOffsetRecord>{{{5, 3}, Printed(-250.125, p.right),
                                                              Printed(0.0625, p.right), Printed(-0.5, p.right)}}));
      EXPECT_EQ(r.points, (std::vector<StoredPoint>{
                              {{6, 3}, 7, 9, 1, Printed(12.5, p.right), Printed(-3.25, p.right), Printed(0.5, p.right),
                               Printed(90.0, p.right), 0.0},
                              {{7, 3}, 7, 9, 2, Printed(-1234.5678, p.right), Printed(0.0004, p.right),
                               Printed(99999.25, p.right), Printed(-45.125, p.right), 0.0}}));
      EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{8, 3}, -1, INT32_MAX}}));
      EXPECT_EQ(r.alignments, (std::vector<ElementRecord>{{{9, 3}, INT32_MIN, 5}}));
      EXPECT_EQ(r.temperatures, (std::vector<TemperatureRecord>{{{10, 3}, "20.5 C"}}));
      EXPECT_EQ(r.events, (std::vector<EventRecord>{{{11, 3}, kRecordExecuteEnd}, {{12, 3}, kRecordExecutionDone}}));
    }
  }
}

// The name is split when a line would grow too long, and the machine id shares that line, so ids
// of different length and sign are combined with the names. Whatever the number of pieces, a
// single record must result, numbered by its first line.
TEST(FanucRoundTrip, ProgramNamesOfEveryLengthComeBackWhole) {
  struct Case {
    int32_t id, units;
    std::u16string name;
  };
  // The empty name still has to produce a record. The name with a path and letters outside ASCII
  // must come back as the same text in UTF-8, and the one of 200 letters checks joining over many
  // pieces.
  const Case cases[] = {
      {5, 1, u""},
      {5, 0, u"AB"},
      {5, 0, u"ABCDEFGHIJ"},   // 46 characters: one line
      {5, 0, u"ABCDEFGHIJK"},  // 50: a 97 and a 98 piece
      {1234, 0, u"ABCDEFGHIJ"},
      {12, 1, std::u16string(30, u'P')},
      {-7, 1, u"C:\\PARTS\\\u00dcBER \u4e2d.NC"},
      {2147483647, 0, std::u16string(200, u'Z')},
  };
  for (const Case& c : cases) {
    Machine m(c.id, c.units, 4, 5, 4);
    m.Attach();
    const std::string output = PrintDprnt(m.Text([&](auto& ctl, BSTR* o) { return ctl.ProgramName(c.name, o); }), {});
    const MeasuredResults r = ReadRecords(output, FanucForm());
    EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{1, c.id}, c.units == 1 ? 'M' : 'I',
                                                           platform::ToUtf8(c.name)}}))
        << output;
    // Guards against pieces being counted as records of their own.
    EXPECT_EQ(r.records, 1u);
    EXPECT_TRUE(r.malformed.empty()) << output;
  }
}

TEST(FanucRoundTrip, ProbeRadiusOfEveryMacroFamily) {
  struct Case {
    int32_t macroType;
    const char* variable;  // printed for the radius; null: the family prints no record
  };
  const Case cases[] = {{4, "#501"}, {2, "#33"}, {8, "#33"}, {64, nullptr}};
  for (const Case& c : cases) {
    Machine m(6, 1, c.macroType, 4, 4);
    m.Attach();
    // Both variables are always defined, with different radii, so a family that printed the wrong
    // one would return 0.75 instead of 1.25 or the reverse.
    Values values{{"#501", 0.75}, {"#33", 1.25}};
    const std::string output =
        PrintDprnt(m.Text([](auto& ctl, BSTR* o) { return ctl.ProbeRadiusID(u"PRB", u"TIP", o); }), values);
    const MeasuredResults r = ReadRecords(output, FanucForm());
    // Family 64 prints no radius record, so there is no variable to look up and values.at must not
    // be reached.
    if (!c.variable) {
      EXPECT_TRUE(r.probes.empty()) << output;
      continue;
    }
    EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{1, 6}, "PRB", "TIP", values.at(c.variable), false, 0, 0, 0}}))
        << "family " << c.macroType << ": " << output;
  }
}

TEST(FanucRoundTrip, StoredPointsWithBothTablesAndTheirAbsence) {
  Machine m(2, 0, 4, 5, 4);
  // The coordinates are taken from the variables named here instead of #124 to #126, which the
  // first test reads without setting any address.
  m.record.RptMeasX = 140;
  m.record.RptMeasY = 141;
  m.record.RptMeasZ = 142;
  m.record.TableAddress = 5061;
  m.record.Table2Address = 5062;
  m.Attach();
  const Values values{{"#140", 1.0}, {"#141", 2.0}, {"#142", 3.0}, {"#5061", 30.5}, {"#5062", -15.25}};
  std::string output = PrintDprnt(m.Text([](auto& c, BSTR* o) { return c.OutputStoredPointBC(1, 2, 3, o); }), values,
                                  FanucNumbers::kBlankPadded);
  // Cleared on the same attached machine. The values still contain #5061 and #5062, so angles of
  // 0.0 in the second point show that the tables were left out of the statement.
  m.record.TableAddress = 0;
  m.record.Table2Address = 0;
  output += PrintDprnt(m.Text([](auto& c, BSTR* o) { return c.OutputStoredPointBC(1, 2, 4, o); }), values);
  const MeasuredResults r = ReadRecords(output, FanucForm());
  EXPECT_EQ(r.points, (std::vector<StoredPoint>{{{1, 2}, 1, 2, 3, 1.0, 2.0, 3.0, 30.5, -15.25},
                                                {{2, 2}, 1, 2, 4, 1.0, 2.0, 3.0, 0.0, 0.0}}))
      << output;
}

}  // namespace
}  // namespace kolvane::results

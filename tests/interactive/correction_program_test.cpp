// The pieces every correction-program channel shares: the program file, the tool
// number, the offset designation and the number fields.
#include "interactive/correction_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "channel_fixture.h"
#include "interactive/channel_file.h"

namespace kolvane::interactive {
namespace {

using testing::ReadFile;
using testing::TempDir;

TEST(CorrectionProgram, WritesTheWholeProgramWithCrLfLineEnds) {
  TempDir dir;
  const auto file = dir.path() / "WO.NC";
  EXPECT_EQ(WriteCorrectionProgram(file.u16string(), u"(PGM,\"P workoffset\")\r\n:G90\nM2\r\n"), S_OK);
  EXPECT_EQ(ReadFile(file), "(PGM,\"P workoffset\")\r\n:G90\r\nM2\r\n");
  // A second program replaces the first.
  EXPECT_EQ(WriteCorrectionProgram(file.u16string(), u"M30\n"), S_OK);
  EXPECT_EQ(ReadFile(file), "M30\r\n");
  // No directory is made, and a failed write is reported.
  EXPECT_EQ(WriteCorrectionProgram((dir.path() / "missing" / "WO.NC").u16string(), u"M30\n"), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(WriteCorrectionProgram(u"/dev/full", u"M30\n"), E_FAIL);
  }
}

TEST(CorrectionProgram, ToolNumberReadAsPercentDWithinItsRange) {
  struct Case {
    const char16_t* text;
    int32_t last;
    std::optional<int32_t> tool;
  } cases[] = {
      {u"5", 200, 5},           {u" 200", 200, 200},      {u"500", 500, 500},       {u"12abc", 200, 12},
      {u"0", 200, std::nullopt}, {u"201", 200, std::nullopt}, {u"-3", 200, std::nullopt},
      {u"abc", 200, std::nullopt}, {u"", 200, std::nullopt},   {u"500", 499, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanToolNumber(c.text, c.last), c.tool) << c.last;
}

TEST(CorrectionProgram, OffsetDesignation) {
  struct Case {
    const char16_t* gcode;
    OffsetDesignation designation;
  } cases[] = {
      {u"D12", {u'D', 12}},  {u"d2", {u'D', 2}},   {u"H3", {u'H', 3}},   {u"h 7", {u'H', 7}},
      {u"HD5", {u'D', 5}},   // D wins wherever it stands
      {u"D", {u'D', 0}},     {u"Hx", {u'H', 0}},   // a letter without a number
      {u"G54", {u'\0', 0}},  {u"", {u'\0', 0}},    {u"XH9", {u'H', 9}},
  };
  for (const auto& c : cases) {
    const OffsetDesignation got = ParseOffsetDesignation(c.gcode);
    EXPECT_EQ(got.table, c.designation.table) << std::u16string_view(c.gcode).size();
    EXPECT_EQ(got.number, c.designation.number) << std::u16string_view(c.gcode).size();
  }
}

TEST(CorrectionProgram, NumberFieldsTakeFifteenDigitsBeforeThePoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    int decimals;
    bool fits;
  };
  const Case cases[] = {
      {0.25, 4, true},
      {-12345.67891, 4, true},
      {999999999999999.0, 6, true},
      {-999999999999999.0, 6, true},
      {999999999999999.9, 4, true},   // 999999999999999.8750
      {999999999999999.9, 0, false},  // rounds to 1000000000000000
      {1e15, 4, false},
      {-1e15, 4, false},
      {1e300, 6, false},
      {nan, 4, false},
      {inf, 4, false},
      {-inf, 6, false},
      {1e-300, 6, true},
  };
  for (const Case& c : cases) EXPECT_EQ(CorrectionsFit({c.value}, c.decimals), c.fits) << c.value << " " << c.decimals;
}

}  // namespace
}  // namespace kolvane::interactive

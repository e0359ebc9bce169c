// MoveTo, Measure and the edge measurements (whole expanded texts), the line-end
// conversion, the precision check and the hexadecimal encoding.
#include "generation/template_expansion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "controller_fixture.h"
#include "generation/hex_encode.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kolvane::generation::testing {
namespace {

enum Machine { kInch, kMillimetre, kTestChannelMm };

void Configure(machines::MachineDefinition& r, Machine m) {
  r.InterfaceType = m == kTestChannelMm ? 8 : 1;
  r.Units = m == kInch ? 0 : 1;
}

TEST_F(ControllerTest, MoveToExpandsTheMoveTemplates) {
  char kHugeDigits[400];  // "%.4f" of 1e300, longer than any fast path writes
  std::snprintf(kHugeDigits, sizeof kHugeDigits, "%.4f", 1e300);
  struct Case {
    Machine machine;
    std::u16string templ;
    double x, y, z, speed;
    LONG isProtected;
    std::u16string expected;
  };
  const Case cases[] = {
      {kInch, u"G65P9810X%xY%yZ%zF%vC1.", 1.0, -2.5, 30.0, 500.0, 1, u"G65P9810X1.0000Y-2.5000Z30.0000F500.00C1."},
      {kMillimetre, u"G65P9810X%xY%yZ%zF%vC1.", 1.0, -2.5, 30.0, 500.0, 1, u"G65P9810X1.000Y-2.500Z30.000F500.0C1."},
      {kTestChannelMm, u"G65P9810X%xY%yZ%zF%vC1.", 1.0, -2.5, 30.0, 500.0, 1,
       u"G65P9810X1.000000Y-2.500000Z30.000000F500.00C1."},
      // The unprotected template, upper-case tokens.
      {kInch, u"G01X%XY%YZ%ZF%F\r\n", 1.0, 2.0, 3.0, 10.0, 0, u"G01X1.0000Y2.0000Z3.0000F10.00\r\n"},
      // %0f truncates toward zero; %f is the feed format.
      {kInch, u"G01X%xF%0f", 1.0, 0, 0, 99.9, 1, u"G01X1.0000F99"},
      {kInch, u"F%0F F%0f F%f", 0, 0, 0, -99.9, 1, u"F-99 F-99 F-99.90"},
      // Every occurrence, rounding as printf, and text that is not a token.
      {kInch, u"%x%x|%y", 0.00005, -0.00001, 0, 0, 1, u"0.00010.0001|-0.0000"},
      {kInch, u"%q %0x 100% A%%xB %", 1.0, 0, 0, 0, 1, u"%q %0x 100% A%1.0000B %"},
      {kInch, u"%i%j%k%r%a%p", 1.0, 0, 0, 0, 1, u"%i%j%k%r%a%p"},
      {kInch, u"", 1.0, 2.0, 3.0, 4.0, 1, u""},
      // Text beyond ASCII around the tokens, and numbers no fast path writes.
      {kInch, u"G01X%x (\u00fcber \u2192) Y%y", 1.0, -2.0, 0, 0, 1, u"G01X1.0000 (\u00fcber \u2192) Y-2.0000"},
      {kInch, u"\u00e9%x\u00e9", -0.0, 0, 0, 0, 1, u"\u00e9-0.0000\u00e9"},
      {kInch, u"X%xY%yZ%z", std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
       -std::numeric_limits<double>::infinity(), 0, 1, u"XnanYinfZ-inf"},
      {kInch, u"X%x", 1e300, 0, 0, 0, 1, u"X" + platform::Widen(std::string(kHugeDigits)) },
  };
  for (const Case& c : cases) {
    Configure(record, c.machine);
    (c.isProtected ? record.MoveString : record.MoveUnprotectedString) = c.templ;
    CController fresh;
    ASSERT_EQ(fresh.SetMachineDef(machines::AddressOf(&record)), S_OK);
    EXPECT_EQ(CallText([&](BSTR* out) { return fresh.MoveTo(c.x, c.y, c.z, c.speed, c.isProtected, out); }),
              (TextResult{S_OK, c.expected}))
        << std::string(c.templ.begin(), c.templ.end());
  }
}

// Templates are split into their runs and tokens once and kept while their text is
// the same: a template edited in place (same length, same storage), more templates
// in turn than are kept, and one text as a move and as a measurement (other token
// sets) each expand as their text is now.
TEST_F(ControllerTest, ExpansionFollowsEveryChangeOfItsTemplates) {
  Configure(record, kInch);
  ASSERT_EQ(controller.SetMachineDef(machines::AddressOf(&record)), S_OK);
  auto move = [&] { return CallText([&](BSTR* out) { return controller.MoveTo(1.0, 2.0, 3.0, 4.0, 1, out); }).text; };
  auto measure = [&] {
    return CallText([&](BSTR* out) { return controller.Measure(1.0, 2.0, 3.0, 0, 0, 1, 4.0, 0, 0, 0, out); }).text;
  };
  record.MoveString = u"X%xY%y";
  EXPECT_EQ(move(), u"X1.0000Y2.0000");
  record.MoveString[5] = u'z';  // in place: "X%xY%z"
  EXPECT_EQ(move(), u"X1.0000Y3.0000");
  record.MoveString[4] = u'Q';  // "X%xYQz": no token left there
  EXPECT_EQ(move(), u"X1.0000YQz");
  for (int round = 0; round < 2; ++round) {
    for (int n = 0; n < 12; ++n) {
      record.MoveString = u"N" + platform::Widen(std::to_string(n)) + u"X%x%0f";
      EXPECT_EQ(move(), u"N" + platform::Widen(std::to_string(n)) + u"X1.00004") << n;
    }
  }
  record.MoveString = u"%i%x";
  record.ReqMeasString = u"%i%x";
  EXPECT_EQ(move(), u"%i1.0000");
  EXPECT_EQ(measure(), u"0.000001.0000");
  EXPECT_EQ(move(), u"%i1.0000");
}

TEST_F(ControllerTest, MeasureSelectsTheTemplateAndItsValues) {
  struct Case {
    INT measType;
    double dx, dy, dz;
    std::u16string expected;
  };
  record.InterfaceType = 1;
  record.Units = 0;
  record.ReqMeasString = u"X%xY%yZ%zI%iJ%jK%kF%fV%vR%rA%aP%p";
  record.ReqMeasStringZ = u"G65P9811 Z%z \r\n";
  record.ReqMeasStringXY = u"G65P9821R%RA%AI%IF%0f";
  Attach();
  const Case cases[] = {
      {0, 3, 0, 4, u"X1.0000Y2.0000Z3.0000I0.60000J0.00000K0.80000F10.00V10.00R0.0000A0.000P0.5000"},
      {3, 0, 0, 0, u"X1.0000Y2.0000Z3.0000I0.00000J0.00000K0.00000F10.00V10.00R0.0000A0.000P0.5000"},
      {-1, 0.0005, 0, 0, u"X1.0000Y2.0000Z3.0000I0.00050J0.00000K0.00000F10.00V10.00R0.0000A0.000P0.5000"},
      {1, 0, 0, 1, u"G65P9811 Z1.0000 \r\n"},  // axis 0: x
      {5, 0, 0, 1, u"G65P9811 Z2.0000 \r\n"},  // axis 1: y
      {9, 0, 0, 1, u"G65P9811 Z3.0000 \r\n"},  // axis 2: z
      {2, 0, 1, 0, u"G65P9821R1.0000A90.000I0.00000F%0f"},
      {6, 3, 4, 0, u"G65P9821R5.0000A53.130I0.60000F%0f"},
      {2, -1, -1, 0, u"G65P9821R1.4142A-135.000I-0.70711F%0f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallText([&](BSTR* out) {
                return controller.Measure(1.0, 2.0, 3.0, c.dx, c.dy, c.dz, 10.0, 0.5, 0.25, c.measType, out);
              }),
              (TextResult{S_OK, c.expected}))
        << "measType " << c.measType;
  }
}

TEST_F(ControllerTest, MeasureWithTheRetractFamilyPrintsTheRetractAsRadius) {
  record.ReqMeasStringXY = u"R%r";
  record.ReqMeasString = u"R%r";
  Attach();
  record.MacroType = 16;  // the record's family, as the host may set it after attach
  for (INT measType : {0, 2}) {
    EXPECT_EQ(CallText([&](BSTR* out) { return controller.Measure(0, 0, 0, 3, 4, 0, 1, 0, 0.25, measType, out); }),
              (TextResult{S_OK, u"R0.250000"}));
  }
}

TEST_F(ControllerTest, EdgeMeasurementsUseTheirStoredTemplates) {
  record.InterfaceType = 1;
  record.ReqMeasString = u"PLAIN I%i";
  record.ReqMeasStringZ = u"Z%z";
  Attach();
  auto measure = [&](auto op, INT measType) {
    return CallText([&](BSTR* out) { return (controller.*op)(1, 2, 3, 3, 0, 4, 10, 0, 0, measType, out); });
  };
  EXPECT_EQ(measure(&CController::MeasureEdge, 0), (TextResult{S_OK, u"G65P7041X1.0000Y2.0000Z3.0000I3.00000J0.00000K4.00000"}));
  EXPECT_EQ(controller.EdgeTemplate(), u"G65P7041X%xY%yZ%zI%iJ%jK%k");
  EXPECT_EQ(controller.EdgeMode(), 2);
  // While the edge mode lasts plain measurements use the template and keep the
  // direction unnormalised; the single-axis template stays the record's.
  EXPECT_EQ(measure(&CController::Measure, 3), (TextResult{S_OK, u"G65P7041X1.0000Y2.0000Z3.0000I3.00000J0.00000K4.00000"}));
  EXPECT_EQ(measure(&CController::Measure, 1), (TextResult{S_OK, u"Z1.0000"}));

  BSTR point = nullptr;
  ASSERT_EQ(controller.OutputStoredPointBC(1, 2, 3, &point), S_OK);
  SysFreeString(point);
  EXPECT_EQ(controller.EdgeMode(), 0);
  EXPECT_EQ(measure(&CController::Measure, 0), (TextResult{S_OK, u"PLAIN I0.60000"}));

  record.MacroBase = u" 900x";
  EXPECT_EQ(measure(&CController::MeasureEdgeSurface, 0).text.substr(0, 9), u"G65P 940X");
  EXPECT_EQ(controller.EdgeSurfaceTemplate(), u"G65P 940X%xY%yZ%zI%iJ%jK%k");
  ASSERT_EQ(controller.OutputStoredPointBC(1, 2, 3, &point), S_OK);
  SysFreeString(point);
  EXPECT_EQ(controller.EdgeMode(), 1);  // only edge mode 2 ends with the stored point

  record.MacroBase = u"abc";
  EXPECT_EQ(measure(&CController::MeasureEdge, 0).text.substr(0, 9), u"G65P  41X");
}

// The expansion formats numbers on a fast path of its own; it must give exactly the
// text of the formatter, also for numbers longer than its buffer and for non-finite
// values.
TEST(TemplateExpansionTest, NumbersMatchTheFormatter) {
  std::vector<double> values = {0.0, -0.0, 1e-7, -0.00005, 0.5, 2.5, 12345.678951, -1e15, 1e300, -1e300,
                                 0.125, 0.0625, 2.675, 1.00005, 0.00015, -123.45675, 9.99995, 0.99999999,
                                 std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  // Ties and near-ties of every precision, and values spread over the usual range.
  uint64_t state = 12345;
  for (int i = 0; i < 500; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
    values.push_back((unit - 0.5) * 2000.0);
    values.push_back(std::round(unit * 1e6) / 1e6 + 5e-7 * ((i % 3) - 1));
  }
  machines::MachineDefinition record;
  for (Machine m : {kInch, kMillimetre, kTestChannelMm}) {
    Configure(record, m);
    const NumberFormats formats = NumberFormatsFor(record);
    for (double v : values) {
      EXPECT_EQ(ExpandMove(u"%x|%v|%0f", formats, {v, 0, 0, v}),
                platform::Format(std::string(formats.coordinate) + "|" + formats.feed + "|%d", v, v, v));
      EXPECT_EQ(ExpandMeasure(u"%i|%a|%p", formats, {0, 0, 0, 0, v, 0, 0, 0, v, v}),
                platform::Format(std::string("%.5f|%.3f|") + formats.coordinate, v, v, v));
    }
  }
}

TEST(TemplateExpansionTest, MacroBaseDecimalPrefix) {
  const std::pair<std::u16string, int32_t> cases[] = {
      {u"7000", 7000}, {u"  900x", 900}, {u"\t\n42", 42}, {u"abc", 0}, {u"", 0},
      {u"-5", 0},      {u"+5", 0},       {u"99999999999", INT32_MAX}};
  for (const auto& [text, value] : cases) {
    machines::MachineDefinition r;
    r.MacroBase = text;
    EXPECT_EQ(machines::MacroBaseOf(r), value) << std::string(text.begin(), text.end());
  }
  EXPECT_EQ(EdgeMeasureTemplate(INT32_MAX, 41), u"G65P2147483688X%xY%yZ%zI%iJ%jK%k");  // no overflow
}

TEST_F(ControllerTest, UpdateLineTerminatorConvertsCrLf) {
  struct Case {
    int32_t terminator;
    std::u16string line, expected;
  };
  const Case cases[] = {
      {0, u"A\r\nB\r\n", u"A\nB\n"},
      {0, u"\r\r\n", u"\n"},
      {0, u"A\rB\n\r", u"A\rB\n\r"},
      {7, u"A\r\n", u"A\n"},
      {1, u"A\r\nB", u"A\r\nB"},
      {2, u"A\r\nB", u"A\rB"},
      {2, u"\r\n\n", u"\r"},
      {2, u"\n\rX\n", u"\n\rX\n"},
      {2, u"", u""},
      // Longer lines, the line ends at every place within groups of four characters.
      {0, u"G01X1.0000Y2.0000\r\nG31Z-1\r\nABC\r\nABCD\r\r\nE\n", u"G01X1.0000Y2.0000\nG31Z-1\nABC\nABCD\nE\n"},
      {2, u"G01X1.0000Y2.0000\r\nG31Z-1\r\nABC\r\nABCDE\n\r\n\n", u"G01X1.0000Y2.0000\rG31Z-1\rABC\rABCDE\n\r"},
      {0, u"NO LINE END IN THIS TEXT", u"NO LINE END IN THIS TEXT"},
  };
  Attach();
  for (const Case& c : cases) {
    record.LineTerminater = c.terminator;
    EXPECT_EQ(CallText([&](BSTR* out) { return controller.UpdateLineTerminator(c.line, out); }),
              (TextResult{S_OK, c.expected}));
  }
}

TEST_F(ControllerTest, DefaultPrecisionKeepsSensibleCountsOnly) {
  struct Case {
    int32_t units;
    UINT left, right, expectedLeft, expectedRight;
  };
  const Case cases[] = {
      {0, 5, 4, 5, 4}, {1, 3, 3, 3, 3}, {0, 3, 6, 3, 6}, {1, 2, 4, 4, 4}, {0, 6, 4, 5, 4},
      {1, 4, 2, 4, 4}, {0, 0xFFFFFFFFu, 7, 5, 4},  // huge counts must not wrap into range
      {0, 0xFFFFFFFEu, 8, 5, 4},
  };
  Attach();
  for (const Case& c : cases) {
    record.Units = c.units;
    UINT left = c.left, right = c.right;
    EXPECT_EQ(controller.DefaultPrecision(&left, &right), S_OK);
    EXPECT_EQ(left, c.expectedLeft) << c.left << "," << c.right;
    EXPECT_EQ(right, c.expectedRight) << c.left << "," << c.right;
  }
  UINT value = 5;
  EXPECT_EQ(controller.DefaultPrecision(nullptr, &value), E_FAIL);
  EXPECT_EQ(controller.DefaultPrecision(&value, nullptr), E_FAIL);
}

TEST(TemplateExpansionTest, HexEncodeAndReplaceToken) {
  EXPECT_EQ(HexEncode(u"AB"), u"00410042");
  EXPECT_EQ(HexEncode(u""), u"");
  EXPECT_EQ(HexEncode(u"\u00e9\uffff"), u"00e9ffff");

  std::u16string text = u"a%tb%t";
  ReplaceToken(text, u"%t", u"%t%t");  // inserted text is not searched again
  EXPECT_EQ(text, u"a%t%tb%t%t");
}

}  // namespace
}  // namespace kolvane::generation::testing

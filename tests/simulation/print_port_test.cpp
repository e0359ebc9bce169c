// The output port prints DPRNT lines as the control does: "*" as a blank, #n[ab]
// with a digits before the point and b after, in either of the control's forms.
#include <gtest/gtest.h>

#include "simulation/print_port.h"

namespace kolvane::simulation {
namespace {

TEST(PrintPort, NumbersAsTheControlPrintsThem) {
  struct Case {
    double value;
    int whole, fraction;
    const char* padded;
    const char* compact;
  } cases[] = {
      {12.5, 5, 4, "    12.5000", "12.5000"},  // a blank for the sign, then five places
      {-12.5, 5, 4, "-   12.5000", "-12.5000"},
      {0.5, 5, 4, "      .5000", ".5000"},
      {-0.5, 3, 3, "-   .500", "-.500"},
      {0.0, 5, 4, "      .0000", ".0000"},
      {-0.00001, 5, 4, "      .0000", ".0000"},  // prints as zero, so without its sign
      {12.0, 2, 0, " 12.", "12."},                // the point even without decimals
      {123.456, 2, 0, " 23.", "23."},             // digits above the a-th are not printed
      {9.99996, 3, 4, "  10.0000", "10.0000"},     // rounding carries
      {1.23456, 1, 5, " 1.23456", "1.23456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(PrintPort::FormatNumber(c.value, c.whole, c.fraction, PrintStyle::kBlankPadded), c.padded);
    EXPECT_EQ(PrintPort::FormatNumber(c.value, c.whole, c.fraction, PrintStyle::kCompact), c.compact);
  }
}

}  // namespace
}  // namespace kolvane::simulation

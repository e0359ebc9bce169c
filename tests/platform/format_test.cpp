#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/format.h"
#include "platform/text.h"

using kolvane::platform::Format;
using kolvane::platform::ToUtf8;

namespace {

// Each numeric case is checked against the C library itself.
struct NumberCase {
  const char* format;
  double value;
};

TEST(Format, DoublesMatchPrintf) {
  const NumberCase cases[] = {
      {"%.4f", 1.0},     {"%.3f", -2.5},      {"%8.4lf", 3.14159}, {"%.6f", 30.0},  {"%.2f", 500.0},
      {"%.1f", 99.95},   {"%.5f", 0.0},       {"%-9.2f|", 1.5},    {"%+.3f", 2.0},  {"%010.3f", -7.25},
      {"%e", 12345.678}, {"%g", 0.0001234}, {"%.0f", 2.5},       {"%f", 1e300},   {"% .2f", 3.0},
  };
  for (const auto& c : cases) {
    char expected[512];
    std::snprintf(expected, sizeof expected, c.format, c.value);
    EXPECT_EQ(ToUtf8(Format(c.format, c.value)), expected) << c.format;
  }
}

TEST(Format, IntegersMatchPrintf) {
  struct Case {
    const char* format;
    long long value;
  } cases[] = {{"%d", -42}, {"%4d", 7}, {"%04x", 0x41}, {"%X", 255}, {"%-5d|", 3}, {"%ld", 123456789},
               {"%u", 17},  {"%o", 8},  {"%+d", 5},     {"%05d", -12}};
  for (const auto& c : cases) {
    char expected[64];
    std::snprintf(expected, sizeof expected, c.format, static_cast<int>(c.value));
    EXPECT_EQ(ToUtf8(Format(c.format, static_cast<int>(c.value))), expected) << c.format;
  }
}

TEST(Format, WideTextAndCharacters) {
  EXPECT_EQ(Format("N%sE", std::u16string(u"\u00e9t\u00e9")), u"N\u00e9t\u00e9E");
  EXPECT_EQ(Format("[%5s][%-4s][%.2s]", u"ab", u"cd", u"xyz"), u"[   ab][cd  ][xy]");
  EXPECT_EQ(Format("%s-%ls", "narrow", u"wide"), u"narrow-wide");
  EXPECT_EQ(Format("%c%c", u'\u00c4', 'b'), u"\u00c4b");
  EXPECT_EQ(Format(u"%s%%", u"100"), u"100%");
}

TEST(Format, TypedArgumentsNeverReadGarbage) {
  EXPECT_EQ(Format("%d", 99.9), u"99");       // double for %d: truncated
  EXPECT_EQ(Format("%.2f", 3), u"3.00");      // integer for %f: converted
  EXPECT_EQ(Format("a%db%sc"), u"abc");        // missing arguments format nothing
  EXPECT_EQ(Format("%hd", 70000), u"4464");   // h narrows as C does
  EXPECT_EQ(Format("%*d|%-*d|", 4, 1, 3, 2), u"   1|2  |");
  EXPECT_EQ(Format("50%"), u"50%");            // a lone trailing % is kept
  EXPECT_EQ(Format("%y%q"), u"%y%q");          // not conversions: copied
  EXPECT_EQ(Format("%x", -1), u"ffffffff");
}

TEST(Format, HugeWidthIsClampedNotOverrun) {
  std::u16string s = Format("%99999999d", 1);
  EXPECT_EQ(s.size(), size_t{1} << 20);
  EXPECT_EQ(s.back(), u'1');
}

// A field too wide for the first buffer narrows and converts exactly as a narrow one
// (a template typed by the user can ask for one); checked against the C library.
TEST(Format, WideFieldsNarrowAsNarrowOnesDo) {
  const struct {
    const char* format;
    int value;
  } cases[] = {
      {"%200hd", 70000}, {"%200hhd", 200},  {"%200u", -1},     {"%200hhx", 0x1ff}, {"%-200ho|", 65537},
      {"%0200hu", -1},   {"%200x", -2},     {"%200d", -12},    {"%150hd", 70000},  {"%127hd", 70000},
  };
  for (const auto& c : cases) {
    char expected[512];
    std::snprintf(expected, sizeof expected, c.format, c.value);
    EXPECT_EQ(ToUtf8(Format(c.format, c.value)), expected) << c.format;
  }
  EXPECT_EQ(ToUtf8(Format("%200hd", 70000)), std::string(196, ' ') + "4464");
}

// The conversions that Format writes without the C library ("%d", "%.<n>f", with a
// plain width or "-") against snprintf on the values where a shortcut goes wrong:
// exact halves (ties round to even), values just beside a half, negative zero and
// negatives that round to zero, the largest and smallest doubles, NaN and the
// infinities, and integers at their limits.
TEST(Format, DirectConversionsMatchPrintfOnHardValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double doubles[] = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, -0.125, 0.00005, 0.00015, 1.00005,
                            -0.0004, -0.00049999, 0.0005, 2.675, 1.005, 1e-300, -1e-300, 4.9e-324, 1e15, 123456789.125,
                            9007199254740993.0, 1e22, 1e300, -1e300, std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max(), std::nextafter(0.5, 0.0), std::nextafter(0.5, 1.0),
                            12.3456, -7.25, 101.5, 500.0, 99.95, inf, -inf, nan, -nan};
  const char* doubleFormats[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.5f", "%.6f", "%f",   "%lf",
                                 "%.10f", "%.17f", "%.40f", "%.41f", "%12.3f", "%-12.3f|", "%3.1f", "%F", "%.4F"};
  for (const char* format : doubleFormats)
    for (double value : doubles) {
      std::string expected(2048, '\0');
      expected.resize(static_cast<size_t>(std::snprintf(expected.data(), expected.size(), format, value)));
      EXPECT_EQ(ToUtf8(Format(format, value)), expected) << format << " of " << value;
    }
  const int64_t integers[] = {0, 1, -1, 9, 10, -10, 999, 2147483647, -2147483647 - 1, 4294967295LL,
                              INT64_MAX, INT64_MIN, 70000, -70000, 200, -129};
  const struct {
    const char* format;
    const char* c;  // the same conversion for a long long
    int bits;       // h and hh narrow the value to this many bits first
  } integerFormats[] = {{"%d", "%lld", 64},   {"%i", "%lli", 64},       {"%lld", "%lld", 64}, {"%4d", "%4lld", 64},
                        {"%-4d|", "%-4lld|", 64}, {"%hd", "%lld", 16}, {"%hhd", "%lld", 8},  {"%25d", "%25lld", 64}};
  for (const auto& f : integerFormats)
    for (int64_t value : integers) {
      const long long c = f.bits == 16 ? static_cast<int16_t>(value) : f.bits == 8 ? static_cast<signed char>(value)
                                                                                  : value;
      char expected[64];
      std::snprintf(expected, sizeof expected, f.c, c);
      EXPECT_EQ(ToUtf8(Format(f.format, value)), expected) << f.format << " of " << value;
    }
}

// Random doubles of every magnitude (random bit patterns, and coordinates of a few
// decimals, which sit close to the halves), each through every direct "%f" format.
TEST(Format, DirectConversionsMatchPrintfOnRandomValues) {
  std::mt19937_64 random(20260101);
  const char* formats[] = {"%.1f", "%.2f", "%.3f", "%.4f", "%.5f", "%.6f", "%f", "%.9f"};
  char expected[2048];
  for (int i = 0; i < 200000; ++i) {
    double value;
    if (i % 2 == 0) {
      const uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
    } else {
      value = static_cast<double>(static_cast<int64_t>(random() % 20000001) - 10000000) / 20000.0;
    }
    const char* format = formats[i % std::size(formats)];
    std::snprintf(expected, sizeof expected, format, value);
    ASSERT_EQ(ToUtf8(Format(format, value)), expected) << format << " of " << value;
  }
  // The halves of every precision up to 9 decimals and their neighbours, from small
  // numbers up to where the digits come from the exact route alone.
  for (int i = 0; i < 100000; ++i) {
    const int precision = i % 10;
    const double scale = std::pow(10.0, precision);
    const double units = static_cast<double>(random() % (uint64_t{1} << (i % 42)));
    double value = (units + 0.5) / scale;
    const int step = static_cast<int>(random() % 7) - 3;
    for (int k = 0; k < std::abs(step); ++k) value = std::nextafter(value, step < 0 ? 0.0 : 1e300);
    if (i % 3 == 0) value = -value;
    char format[8];
    std::snprintf(format, sizeof format, "%%.%df", precision);
    std::snprintf(expected, sizeof expected, format, value);
    ASSERT_EQ(ToUtf8(Format(format, value)), expected) << format << " of " << value;
  }
  for (int i = 0; i < 20000; ++i) {
    const auto value = static_cast<int64_t>(random());
    std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(value));
    ASSERT_EQ(ToUtf8(Format("%d", value)), expected);
  }
}

// The integer and decimal digits are written two at a time, so every length of
// either is a case of its own: integer parts of every length the direct route takes
// (up to 2^40 / 10^precision), at every precision 0-9, and the values where a carry
// runs through all the digits (just below a power of ten, 9.9999999 at fewer
// decimals), negative zero and negatives that round to zero, against snprintf.
TEST(Format, DirectConversionsMatchPrintfAtEveryDigitCount) {
  std::mt19937_64 random(20270101);
  char expected[2048];
  auto check = [&](int precision, double value) {
    const char format[] = {'%', '.', static_cast<char>('0' + precision), 'f', '\0'};
    std::snprintf(expected, sizeof expected, format, value);
    ASSERT_EQ(ToUtf8(Format(format, value)), expected) << format << " of " << value;
  };
  for (int precision = 0; precision <= 9; ++precision) {
    const double scale = std::pow(10.0, precision);
    for (double power = 1; power * scale < 0x1p41; power *= 10) {
      for (double value : {power, power - 1, power + 1, power / 2, power - 0.5, std::nextafter(power, 0.0),
                           power - 0.5 / scale, power - 0.4 / scale, power - 0.6 / scale}) {
        check(precision, value);
        check(precision, -value);
      }
      for (int i = 0; i < 200; ++i) {
        // Integer parts of this length with random decimals, and whole numbers.
        const double whole = power + static_cast<double>(random() % static_cast<uint64_t>(9 * power));
        const double decimals = static_cast<double>(random() % 1000000000) / 1e9;
        check(precision, whole + decimals);
        check(precision, -(whole + decimals));
        check(precision, whole);
      }
    }
    for (double value : {0.0, -0.0, 9.9999999, -9.9999999, 99.99999999, 0.99999999999, 999999.9999999, 1e-9,
                         -1e-9, -4e-10, 0.0000000004, 0.5e-9, 0x1p40 / scale, std::nextafter(0x1p40 / scale, 0.0)}) {
      check(precision, value);
      check(precision, -value);
    }
  }
}

// "%d" writes its digits two at a time too: integers of every length from 1 to 19
// digits, at and beside each power of ten, both signs, in a record as the library
// writes them.
TEST(Format, PlainIntegersMatchPrintfAtEveryDigitCount) {
  char expected[128];
  for (int64_t power = 1;; power *= 10) {
    for (int64_t value : {power, power - 1, power + 1, 2 * power - 1, power / 2 * 9 + 7}) {
      std::snprintf(expected, sizeof expected, "%lld*#%lld[%lld%d]", static_cast<long long>(value),
                    static_cast<long long>(-value), static_cast<long long>(value % 1000), 4);
      ASSERT_EQ(ToUtf8(Format("%d*#%d[%d%d]", value, -value, value % 1000, 4)), expected);
    }
    if (power > INT64_MAX / 10) break;
  }
  EXPECT_EQ(ToUtf8(Format("%d|%d|%d", INT64_MIN, INT64_MAX, 0)), "-9223372036854775808|9223372036854775807|0");
  EXPECT_EQ(ToUtf8(Format("%d%d", uint64_t{18446744073709551615u}, 2147483648u)), "-12147483648");
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdio>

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

}  // namespace

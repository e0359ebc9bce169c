/*
 * Checks the conversions between UTF-16, UTF-8 and narrow text, the number scanners, and trimming
 * and upper-casing. The conversions replace what they cannot represent instead of failing. The
 * scanners differ in how they report trouble: ParseLeadingInt gives 0 for no number, while ScanInt
 * and ScanDouble give an empty optional and also hand back the unread rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/text.h"

using namespace kolvane::platform;

TEST(Text, NarrowRoundTripAndReplacement) {
  EXPECT_EQ(ToNarrow(u"G01 X1.0"), "G01 X1.0");
  EXPECT_EQ(FromNarrow("abc"), u"abc");
  // The C locale represents ASCII only: anything else becomes "?".
  EXPECT_EQ(ToNarrow(u"a\u4e2db"), "a?b");
  // A surrogate without its partner gives a single "?".
  EXPECT_EQ(ToNarrow(std::u16string(1, u'\xD800')), "?");
}

TEST(Text, Utf8) {
  // One character each of two, three, four and one UTF-8 bytes; the third is a surrogate pair in
  // UTF-16.
  const std::u16string text = u"\u00e9\u4e2d\U0001F600x";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(u"\u00e9"), "\xc3\xa9");
  // The literal is split because "a" would otherwise be read as a further hex digit of \xff. The
  // byte after the bad one is kept.
  EXPECT_EQ(FromUtf8("\xff" "a"), u"\uFFFD" "a");
  EXPECT_EQ(FromUtf8("\xc3"), u"\uFFFD");  // truncated sequence
}

TEST(Text, ParseLeadingInt) {
  struct Case {
    const char16_t* text;
    int32_t value;
  } cases[] = {{u"7000", 7000}, {u"  900x", 900}, {u"abc", 0}, {u"", 0}, {u"-12", -12},
               {u"99999999999", INT32_MAX}, {u"-99999999999", INT32_MIN}, {u"+5", 5}};
  for (const auto& c : cases) EXPECT_EQ(ParseLeadingInt(c.text), c.value) << ToUtf8(c.text);
}

// ScanInt reads as scanf's "%d": white space, a sign, digits; no digit is no number
// (which atoi would read as 0).
TEST(Text, ScanIntReadsAsPercentD) {
  struct Case {
    const char16_t* text;
    std::optional<int32_t> value;
    // What follows the number. Without a number it is the whole text, leading white space
    // included.
    const char16_t* rest;
  } cases[] = {
      {u"7000", 7000, u""},
      {u" \t\r\n\v\f900x", 900, u"x"},
      {u"-12 P", -12, u" P"},
      {u"+5", 5, u""},
      {u"007", 7, u""},
      {u"", std::nullopt, u""},
      {u"   ", std::nullopt, u"   "},
      {u"abc", std::nullopt, u"abc"},
      {u"-", std::nullopt, u"-"},
      {u"+ 5", std::nullopt, u"+ 5"},  // no blank between sign and digits
      {u"--5", std::nullopt, u"--5"},
      {u"99999999999", INT32_MAX, u""},
      {u"2147483648", INT32_MAX, u""},
      {u"-2147483648", INT32_MIN, u""},
      {u"-99999999999;", INT32_MIN, u";"},
  };
  for (const auto& c : cases) {
    // A marker that no case expects, so a scanner that leaves rest unwritten on failure is caught.
    std::u16string_view rest = u"untouched";
    EXPECT_EQ(ScanInt(c.text, &rest), c.value) << ToUtf8(c.text);
    EXPECT_EQ(rest, std::u16string_view(c.rest)) << ToUtf8(c.text);
    // The rest may be left out.
    EXPECT_EQ(ScanInt(c.text), c.value) << ToUtf8(c.text);
  }
}

// ScanDouble reads as scanf's "%lf" in the C notation, whatever the locale; a
// number beyond a double is no number.
TEST(Text, ScanDoubleReadsAsPercentLf) {
  // Here "1e+" reads as 1 and gives "e+" back, since an exponent needs digits. "1e999" is no
  // number, whereas ScanInt clamps to its limits.
  struct Case {
    const char16_t* text;
    std::optional<double> value;
    const char16_t* rest;
  } cases[] = {
      {u"12.5", 12.5, u""},         {u"  -1.25  +2", -1.25, u"  +2"}, {u"+120.5DOC", 120.5, u"DOC"},
      {u".5", 0.5, u""},            {u"2e-3x", 0.002, u"x"},          {u"7.", 7.0, u""},
      {u"1e+", 1.0, u"e+"},         {u"3,5", 3.0, u",5"},             {u"", std::nullopt, u""},
      {u"abc", std::nullopt, u"abc"}, {u"+-5", std::nullopt, u"+-5"}, {u"- 5", std::nullopt, u"- 5"},
      {u"1e999", std::nullopt, u"1e999"},
  };
  for (const auto& c : cases) {
    std::u16string_view rest = u"untouched";
    EXPECT_EQ(ScanDouble(c.text, &rest), c.value) << ToUtf8(c.text);
    EXPECT_EQ(rest, std::u16string_view(c.rest)) << ToUtf8(c.text);
  }
  EXPECT_TRUE(std::isinf(*ScanDouble(u"-inf")));
  // NaN is unequal to itself, so the table's comparison could not check it.
  EXPECT_TRUE(std::isnan(*ScanDouble(u"nan")));
}

TEST(Text, BlanksAndUpperCase) {
  EXPECT_TRUE(IsBlank(u' '));
  EXPECT_TRUE(IsBlank(u'\t'));
  EXPECT_FALSE(IsBlank(u'\n'));
  EXPECT_TRUE(IsWhiteSpace(u'\n'));
  EXPECT_FALSE(IsWhiteSpace(u'x'));

  EXPECT_EQ(TrimBlanks(u" \t O12 \t"), u"O12");
  // Only TrimWhiteSpace takes line ends off.
  EXPECT_EQ(TrimBlanks(u"\nO12\r\n"), u"\nO12\r\n");  // line ends are not blanks
  EXPECT_EQ(TrimBlanks(u" \t "), u"");
  EXPECT_EQ(TrimWhiteSpace(u"\r\n \t\vO12 P1\f\r\n"), u"O12 P1");
  EXPECT_EQ(TrimWhiteSpace(u"\r\n"), u"");
  EXPECT_EQ(TrimBlanks(u""), u"");

  EXPECT_EQ(ToUpper(u"g54.1 p2"), u"G54.1 P2");
  EXPECT_EQ(ToUpper(u"c:\\m\\okuma/"), u"C:\\M\\OKUMA/");
  const std::u16string lone(1, u'\xDC00');
  EXPECT_EQ(ToUpper(lone), lone);  // a lone surrogate stays as it is
  EXPECT_EQ(ToUpper(u"").size(), 0u);
}

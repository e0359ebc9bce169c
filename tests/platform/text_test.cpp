#include <gtest/gtest.h>

#include "platform/text.h"

using namespace kolvane::platform;

TEST(Text, NarrowRoundTripAndReplacement) {
  EXPECT_EQ(ToNarrow(u"G01 X1.0"), "G01 X1.0");
  EXPECT_EQ(FromNarrow("abc"), u"abc");
  // The C locale represents ASCII only: anything else becomes "?".
  EXPECT_EQ(ToNarrow(u"a\u4e2db"), "a?b");
  EXPECT_EQ(ToNarrow(std::u16string(1, u'\xD800')), "?");
}

TEST(Text, Utf8) {
  const std::u16string text = u"\u00e9\u4e2d\U0001F600x";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(u"\u00e9"), "\xc3\xa9");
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

/*
 * Checks that BSTRs have the Windows memory layout and that Bstr adopts, moves and gives up such a
 * string.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/bstr.h"

using kolvane::platform::Bstr;

TEST(Bstr, WindowsLayout) {
  BSTR b = SysAllocString(u"abc");
  ASSERT_NE(b, nullptr);
  uint32_t byteLength;
  // The length prefix counts bytes without the terminator: 3 characters of 2 bytes make 6.
  std::memcpy(&byteLength, reinterpret_cast<char*>(b) - 4, 4);
  EXPECT_EQ(byteLength, 6u);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
  SysFreeString(b);
}

TEST(Bstr, NullIsEmptyAndEmbeddedZerosSurvive) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  const char16_t text[] = {u'a', 0, u'b'};
  Bstr b = Bstr::Adopt(SysAllocStringLen(text, 3));
  EXPECT_EQ(b.view(), std::u16string_view(text, 3));
  Bstr zeros = Bstr::Adopt(SysAllocStringLen(nullptr, 2));
  EXPECT_EQ(zeros.view(), std::u16string_view(u"\0\0", 2));
  EXPECT_EQ(SysAllocStringLen(u"x", 0x7FFFFFFF), nullptr);  // would overflow the length
}

TEST(Bstr, OwnerFreesAndMoves) {
  Bstr a(u"text");
  Bstr b = std::move(a);
  EXPECT_EQ(a.get(), nullptr);
  EXPECT_EQ(b.str(), u"text");
  // out() must present an empty slot, since a callee writes its string there without freeing an
  // old one.
  BSTR* slot = b.out();
  EXPECT_EQ(*slot, nullptr);
}

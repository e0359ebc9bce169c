// The pure number forms: powers of ten, packed chunks and the probe bit string.
#include "focas/fanuc_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/support/portable.h"

namespace kolvane::focas {
namespace {

TEST(FanucNumbers, PowerOfTenBySquaring) {
  EXPECT_EQ(PowerOfTen(0), 1.0);
  EXPECT_EQ(PowerOfTen(7), 1e7);
  EXPECT_EQ(PowerOfTen(22), 1e22);
  EXPECT_EQ(PowerOfTen(-3), 1.0 / 1000.0);
}

// The scale of a pair is the correctly rounded power, so that the values written as
// such pairs read back exactly (a C runtime's pow may be off in the last places).
TEST(FanucNumbers, PairsDecodeWithTheExactScale) {
  const struct {
    int32_t mcr;
    int16_t dec, mactype;
    double value;
  } cases[] = {
      {12500000, 6, 0, 12.5}, {-375, 2, 0, -3.75}, {1, 7, 0, 1e-7}, {10000000, -1, 0, 100000000.0},
      {3200, 8, 1, 12.5},     {-3, 2, 1, -0.75},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeFanuc(c.mcr, c.dec, c.mactype), c.value) << c.mcr << " " << c.dec;
}

TEST(FanucNumbers, PackedChunk) {
  EXPECT_EQ(DecodePackedChunk('a' + 256 * 'b' + 65536 * 'c', 0), "abc");
  EXPECT_EQ(DecodePackedChunk(('a' + 256 * 'b') * 1000, 3), "ab");
  EXPECT_EQ(DecodePackedChunk('a' + 65536 * 'c', 0), "a");  // up to the first zero
  EXPECT_EQ(DecodePackedChunk(0, -1), "");                  // a vacant variable
}

// Packed text as the generated programs write it: three bytes a variable, c0
// lowest, bytes read as unsigned, so that the decoder reads every byte back.
TEST(FanucNumbers, PackedTextEncoding) {
  EXPECT_EQ(EncodePackedChunk("abc"), 'a' + 256 * 'b' + 65536 * 'c');
  EXPECT_EQ(EncodePackedChunk("abcd"), 'a' + 256 * 'b' + 65536 * 'c');  // three bytes at most
  EXPECT_EQ(EncodePackedChunk("A"), 'A');
  EXPECT_EQ(EncodePackedChunk(""), 0);
  EXPECT_EQ(EncodePackedChunk("\xE9"), 0xE9);
  EXPECT_EQ(EncodePackedChunk(std::string("a\xFF", 2)), 'a' + 256 * 0xFF);
  EXPECT_EQ(EncodePackedChunk("\xFF\xFF\xFF"), 0xFFFFFF);
  for (const char* chunk : {"abc", "ab", "x", "1*Z", "\xE9", "a\xFF\x80", "\xC3\xA9"}) {
    const int32_t value = EncodePackedChunk(chunk);
    EXPECT_EQ(DecodePackedChunk(value, 0), chunk);
    EXPECT_EQ(DecodePackedChunk(value * 10, 1), chunk);
  }

  const PackedText name = EncodePackedText(u"PROBE7");
  EXPECT_EQ(name.length, 6);
  EXPECT_EQ(name.chunks, (std::vector<int32_t>{'P' + 256 * 'R' + 65536 * 'O', 'B' + 256 * 'E' + 65536 * '7'}));
  EXPECT_EQ(name.Variables(), 3u);
  const PackedText odd = EncodePackedText(u"TIP1");
  EXPECT_EQ(odd.length, 4);
  EXPECT_EQ(odd.chunks, (std::vector<int32_t>{'T' + 256 * 'I' + 65536 * 'P', '1'}));
  const PackedText empty = EncodePackedText(u"");
  EXPECT_EQ(empty.length, 0);
  EXPECT_TRUE(empty.chunks.empty());
  EXPECT_EQ(empty.Variables(), 1u);
}

// The text is converted whole and its bytes are counted and packed, so that a
// character the code page writes with several bytes (or not at all) comes back as
// the decoder reads it: the length is of bytes, and no chunk splits a character.
TEST(FanucNumbers, PackedTextCountsTheBytesOfTheNarrowText) {
  test_support::ScopedUtf8Narrow utf8;
  for (const char16_t* text : {u"a\u4e2d", u"Pi\u00e8ce", u"\u00e9\u00e9\u00e9\u00e9"}) {
    const std::string narrow = platform::ToNarrow(text);
    const PackedText packed = EncodePackedText(text);
    EXPECT_EQ(packed.length, static_cast<int32_t>(narrow.size()));
    std::string decoded;
    for (int32_t chunk : packed.chunks) decoded += DecodePackedChunk(chunk, 0);
    EXPECT_EQ(decoded, narrow);
    EXPECT_EQ(packed.chunks.size(), (narrow.size() + 2) / 3);
  }
}

TEST(FanucNumbers, ProbeBitString) {
  struct Case {
    const char16_t* text;
    std::optional<ProbeBit> bit;
  };
  const Case cases[] = {
      {u"X0004.7H", ProbeBit{3, 4, 7, true}},
      {u"  G 12.0L  ", ProbeBit{0, 12, 0, false}},
      {u"\tX\t0004.7 \tH\t", ProbeBit{3, 4, 7, true}},  // tabs are blanks too
      {u"F1.3H", ProbeBit{1, 1, 3, true}},
      {u"Y65535.1L", ProbeBit{2, 65535, 1, false}},
      {u"X0000.7H", std::nullopt},   // address 0
      {u"X0004.8H", std::nullopt},   // bit 8
      {u"X0004.17H", std::nullopt},  // two-digit bit
      {u"X65536.1H", std::nullopt},  // beyond 16 bits
      {u"R0004.7H", std::nullopt},   // no such area
      {u"X0004.7", std::nullopt},    // no level
      {u"X0004.7HX", std::nullopt},  // trailing text
      {u"X.7H", std::nullopt},
      {u"X0004,7H", std::nullopt},
      {u"x0004.7h", std::nullopt},
      {u"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseProbeBitString(c.text), c.bit) << std::u16string_view(c.text).size();
}

TEST(FanucNumbers, RoundToInt) {
  EXPECT_EQ(RoundToInt(2.5), 3);
  EXPECT_EQ(RoundToInt(-2.5), -3);
  EXPECT_EQ(RoundToInt(2147483647.0), 2147483647);
  EXPECT_EQ(RoundToInt(2147483647.6), std::nullopt);
  EXPECT_EQ(RoundToInt(NAN), std::nullopt);
}

}  // namespace
}  // namespace kolvane::focas

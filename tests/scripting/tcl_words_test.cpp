// The argument text of a scripted call: ordinary text reads as the braced "{%s}"
// words the scripts were written for; text that braces cannot hold is escaped.
#include "scripting/tcl_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "scripting/script_args.h"

namespace kolvane::scripting {
namespace {

TEST(TclWordsTest, OneWordPerText) {
  struct Case {
    std::string text, word;
  };
  // Text without braces or backslashes stays literal inside braces, where Tcl substitutes nothing.
  // The later cases contain one of those or a NUL and are escaped character by character; {*}x is
  // escaped although its braces balance. The explicit length 3 keeps the NUL from ending the
  // string early.
  const Case cases[] = {
      {"ORVANT NC PROGRAM", "{ORVANT NC PROGRAM}"},
      {"", "{}"},
      {"[exec rm x] $v ; \"q\"", "{[exec rm x] $v ; \"q\"}"},
      {"a}b", "a\\}b"},
      {"} [exec ls] {", "\\}\\ \\[exec\\ ls\\]\\ \\{"},
      {"C:\\Data\\x", "C:\\\\Data\\\\x"},
      {"{*}x\n", "\\{*\\}x\\n"},
      {std::string("a\0b", 3), "a\\000b"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendTclWord(out, c.text);
    EXPECT_EQ(out, c.word) << c.text;
  }
}

TEST(TclWordsTest, TextAsItsWords) {
  struct Case {
    std::string text, words;
  };
  // An ordinary word stays bare here, and empty text yields no word at all instead of {}. The
  // split comes before the quoting, so [exec ls] becomes two braced words.
  const Case cases[] = {
      {"G54", "G54"},
      {"  G54   P1 ", "G54 P1"},
      {"", ""},
      {"G54 [exec ls]", "G54 {[exec} {ls]}"},
      {"#54 a\\b", "{#54} a\\\\b"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendTclWords(out, c.text);
    EXPECT_EQ(out, c.words) << c.text;
  }
}

TEST(TclWordsTest, ArgumentTextReadsAsItsFormat) {
  ScriptArgs args;
  // Words(u"") adds its separator but no word, hence the two spaces before 3. Raw adds no
  // separator.
  args.Real(1).Real(-2.5).Real(1e-7).Int(-7).Letter('B').Text(u"a b").Words(u"").Int(3).Raw("\n");
  EXPECT_EQ(args.str(), "1.000000 -2.500000 0.000000 -7 B {a b}  3\n");
  ScriptArgs empty;
  empty.Letter('\0');
  EXPECT_EQ(empty.str(), "{}");
}

// Numbers read exactly as C's "%f" writes them, rounding included.
TEST(TclWordsTest, RealsMatchPrintf) {
  std::vector<double> values = {0.0, -0.0, -1e-9, 0.5, 2.5, 1.0000005, 0.0000005, 0.0000015, -0.0000025, 1.2345,
                                123456.7890125, 8388607.9999995, 8388608.0, 1e15, -1e300, 1e-300,
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::nan("")};
  std::mt19937_64 random(12345);
  for (int i = 0; i < 20000; ++i) {
    // Spread over magnitudes, and values on and next to six-decimal ties.
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-8, 8)(random));
    const double value = (i % 2 ? -1 : 1) * magnitude;
    values.push_back(value);
    // The tie lies halfway between two six-decimal results: 1.2345678 gives floor(1234567.8) +
    // 0.5, so about 1.2345675. The neighbour towards zero must still round like printf.
    const double tie = (std::floor(value * 1e6) + 0.5) / 1e6;
    values.push_back(tie);
    values.push_back(std::nextafter(tie, 0.0));
  }
  for (double value : values) {
    // The largest double needs 309 digits, a point and six decimals, so 400 characters hold every
    // value.
    char expected[400];
    std::snprintf(expected, sizeof expected, "%f", value);
    ScriptArgs args;
    args.Real(value);
    ASSERT_EQ(args.str(), expected) << value;
  }
}

}  // namespace
}  // namespace kolvane::scripting

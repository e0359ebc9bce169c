// The number forms the controls print and the fields that are not numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "results/field_scanner.h"

namespace kolvane::results {
namespace {

// Checks how a FieldScanner reads one text field by field with a given set of separator
// characters. The scanner keeps a position that successful reads move forward, so a chain of calls
// takes the fields in their order, while Peek shows the next word without taking it. A failed
// Number or Int returns nullopt, which keeps it apart from a field that holds zero.
constexpr std::string_view kBlanks = " \t";

TEST(FieldScanner, ReadsEveryNumberFormTheControlsPrint) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"12.5000", 12.5},     {"   12.5000", 12.5},  {"-   12.5000", -12.5}, {"    12.5000", 12.5},
      {"+00012.5000", 12.5}, {"-00012.5000", -12.5}, {".5000", 0.5},       {"-.2500", -0.25},
      {"12.", 12.0},         {"-3.", -3.0},         {"7", 7.0},            {"0.0", 0.0},
      {"1.5E-05", 1.5e-5},   {"1.5e+3", 1500.0},    {"1.5EX-05", 1.5e-5},  {"-2.25EX+02", -225.0},
      {"\t-1.0\t", -1.0},
  };
  for (const Case& c : cases) {
    FieldScanner s(c.text, kBlanks);
    // The comparison is exact, so the text must give the same double as its literal. In "-
    // 12.5000" the blanks between sign and digits belong to the number.
    EXPECT_EQ(s.Number(), std::optional<double>(c.value)) << c.text;
    EXPECT_TRUE(s.AtEnd()) << c.text;
  }
}

TEST(FieldScanner, RefusesWhatIsNotANumberAndStaysPut) {
  for (const char* text : {"", "abc", "-", "+ ", ".", "12.5.3", "1e", "1EX", "12x", "1e999", "-1e999", "0x10",
                           "1,5"}) {
    FieldScanner s(text, kBlanks);
    EXPECT_EQ(s.Number(), std::nullopt) << text;
    const std::string_view field(text);
    // A failed read does not stop after the part it could parse: "12.5.3" remains whole. For ""
    // find_first_not_of returns npos, and without min the substr call would throw.
    EXPECT_EQ(s.Remaining(), field.substr(std::min(field.size(), field.find_first_not_of(' '))))
        << text;
  }
}

TEST(FieldScanner, IntegersTakeASignAndATrailingPointButNoFraction) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"3", 3},           {"-1", -1},           {"+7", 7},      {"3.", 3},
      {"3.000", 3},       {"   42", 42},        {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX}, {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt}, {"3.5", std::nullopt}, {"3a", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    FieldScanner s(c.text, kBlanks);
    EXPECT_EQ(s.Int(), c.value) << c.text;
  }
}

TEST(FieldScanner, SeparatorsOfTheFormEndFields) {
  // A comma with blanks around it is one separation, so no empty field appears between 3 and
  // 12.5000.
  FieldScanner s("10,3, 12.5000,  -1.25", " \t,");
  EXPECT_EQ(s.Int(), 10);
  EXPECT_EQ(s.Int(), 3);
  EXPECT_EQ(s.Number(), 12.5);
  EXPECT_EQ(s.Number(), -1.25);
  EXPECT_TRUE(s.AtEnd());

  FieldScanner words("  PRB  TIP 0.25  ", kBlanks);
  EXPECT_EQ(words.Word(), "PRB");
  EXPECT_EQ(words.Peek(), "TIP");
  // Rest still starts at TIP because Peek took nothing, and it drops the trailing blanks.
  EXPECT_EQ(words.Rest(), "TIP 0.25");
  EXPECT_TRUE(words.AtEnd());
  EXPECT_EQ(words.Word(), "");

  // A units letter may run into the name when a piece boundary lost its blank.
  FieldScanner letter("M00410042", kBlanks);
  EXPECT_EQ(letter.Letter(), 'M');
  EXPECT_EQ(letter.Rest(), "00410042");
}

}  // namespace
}  // namespace kolvane::results

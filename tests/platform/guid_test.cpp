/*
 * Checks that GUIDs print as braced upper-case text and that parsing takes either case, with or
 * without braces.
 */
#include <gtest/gtest.h>

#include "contract/interfaces.h"
#include "platform/guid.h"

using namespace kolvane::platform;

TEST(Guid, FormatAndParse) {
  EXPECT_EQ(FormatGuid(IID_IDefaults), u"{F117B6CB-31E5-4F5A-B33E-A697E00016A5}");
  auto parsed = ParseGuid(std::u16string_view(u"{f117b6cb-31e5-4f5a-b33e-a697e00016a5}"));
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(IsEqualGUID(*parsed, IID_IDefaults));
  EXPECT_TRUE(ParseGuid(std::string_view("F117B6CB-31E5-4F5A-B33E-A697E00016A5")));
  // One fault each: empty, last group a digit short, wrong separator, a non-hex digit, parentheses
  // for braces.
  for (const char* bad : {"", "{F117B6CB-31E5-4F5A-B33E-A697E00016A}", "{F117B6CB+31E5-4F5A-B33E-A697E00016A5}",
                          "{G117B6CB-31E5-4F5A-B33E-A697E00016A5}", "(F117B6CB-31E5-4F5A-B33E-A697E00016A5)"})
    EXPECT_FALSE(ParseGuid(std::string_view(bad))) << bad;
}

// Values that `kolvane machines set` accepts and refuses, by field kind.
#include <gtest/gtest.h>

#include "tools/kolvane/machine_fields.h"

namespace kolvane::tools {
namespace {

// Looks machine fields up by their settings key and writes text into a record through what the
// lookup returns. SetFieldFromText and FieldValueText both take that descriptor, so a value row
// runs as find, set, then read back. The rows share no state, because each one starts from its own
// record.
TEST(MachineFields, NamesAreTheSettingsKeysWithoutTheSlot) {
  ASSERT_NE(FindMachineField("MachineName"), nullptr);
  EXPECT_STREQ(FindMachineField("MachineName")->key->key, "MachineName_%d");
  ASSERT_NE(FindMachineField("AllowCircular"), nullptr);
  // This key has no underscore before the slot, so a lookup that cut off a fixed "_%d" would miss
  // it.
  EXPECT_STREQ(FindMachineField("AllowCircular")->key->key, "AllowCircular%d");
  EXPECT_EQ(FindMachineField("Reserved1"), nullptr) << "fields without a key are not settings";
  EXPECT_EQ(FindMachineField("machinename"), nullptr);
}

TEST(MachineFields, ValuesAreCheckedByKind) {
  const struct {
    const char* field;
    std::u16string value;
    bool accepted;
    std::u16string stored;  // FieldValueText afterwards
  } cases[] = {
      {"Units", u"1", true, u"1"},
      {"Units", u"-2147483648", true, u"-2147483648"},
      {"Units", u"2147483648", false, u"0"},
      {"Units", u"abc", false, u"0"},
      {"Units", u"", false, u"0"},
      {"Units", u" 1", false, u"0"},
      {"Units", u"1x", false, u"0"},
      {"MaxXLimit", u"12.5", true, u"12.500000"},
      {"MaxXLimit", u"-1e2", true, u"-100.000000"},
      {"MaxXLimit", u"nan", false, u"0.000000"},
      {"MaxXLimit", u"1.5mm", false, u"0.000000"},
      {"MaxXLimit", u"1e300", false, u"0.000000"},
      {"MoveString", u"G65P9810X%xY%y\r\n", true, u"G65P9810X%xY%y\r\n"},
      {"MoveString", std::u16string(255, u'x'), true, std::u16string(255, u'x')},
      {"MoveString", std::u16string(256, u'x'), false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value.size()));
    machines::MachineDefinition record;
    // Set here so that the refused Units rows can expect "0" whatever the record starts with.
    record.Units = 0;
    const MachineField* field = FindMachineField(c.field);
    ASSERT_NE(field, nullptr);
    std::string problem;
    EXPECT_EQ(SetFieldFromText(record, *field, c.value, problem), c.accepted);
    // The problem text must be filled exactly when the value is refused.
    EXPECT_EQ(problem.empty(), c.accepted) << problem;
    // The text read back can differ from the input: "-1e2" returns as "-100.000000". A refused
    // 256-character text must read back empty, not cut to 255.
    EXPECT_EQ(FieldValueText(record, *field), c.stored);
  }
}

}  // namespace
}  // namespace kolvane::tools

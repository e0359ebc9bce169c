// The setting index: a name is found whatever its length and whatever the record
// holds after the name's terminator (files written by other programs may leave
// bytes there), and the first of equal names wins.
#include "machines/setting_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolvane::machines {
namespace {

std::u16string NameOfLength(size_t length) {
  std::u16string name;
  for (size_t i = 0; i < length; ++i) name.push_back(static_cast<char16_t>(u'A' + (i * 7) % 26));
  return name;
}

TEST(SettingIndex, FindsEveryNameLengthDespiteBytesAfterTheTerminator) {
  SettingList settings;
  for (size_t length = 0; length < kSettingNameUnits; ++length) {
    tag_Setting s = MakeSetting(kSettingNumber, NameOfLength(length));
    for (size_t i = length + 1; i < kSettingNameUnits; ++i) s.name[i] = u'\xFFFF';  // left by another writer
    settings.push_back(s);
  }
  settings.push_back(MakeSetting(kSettingText, NameOfLength(9)));  // a second of that name
  SettingIndex index;
  index.Rebuild(settings);
  for (size_t length = 0; length < kSettingNameUnits; ++length)
    EXPECT_EQ(index.Find(settings, NameOfLength(length)), length) << "length " << length;
  EXPECT_EQ(index.Find(settings, u"Missing"), SettingIndex::kNotFound);
  // A name holding a zero unit is no setting's, even where a record's name and the
  // bytes after its terminator spell it; a name of 64 units is none either.
  std::u16string withZero = NameOfLength(5);
  withZero += u'\0';
  withZero += u'\xFFFF';
  EXPECT_EQ(index.Find(settings, withZero), SettingIndex::kNotFound);
  EXPECT_EQ(index.Find(settings, std::u16string_view(withZero).substr(0, 6)), SettingIndex::kNotFound);
  EXPECT_EQ(index.Find(settings, NameOfLength(kSettingNameUnits)), SettingIndex::kNotFound);

  // Indexed in chunks as a load does, the answers are the same.
  SettingIndex chunked;
  chunked.Reserve(settings.size());
  chunked.AddRange(settings, 0, 20);
  chunked.AddRange(settings, 20, settings.size());
  for (size_t length = 0; length < kSettingNameUnits; ++length)
    EXPECT_EQ(chunked.Find(settings, NameOfLength(length)), length) << "length " << length;
}

}  // namespace
}  // namespace kolvane::machines

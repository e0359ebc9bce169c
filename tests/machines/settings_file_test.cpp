// The settings file's records: what is kept, what is skipped, and what is written.
#include <gtest/gtest.h>

#include <random>
#include <span>
#include <vector>

#include "machines/settings_file.h"
#include "settings_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace kolvane::machines {
namespace {

using testing::Header;
using testing::Record;

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

SettingsReadResult Read(const std::string& bytes, SettingList& out) {
  MemoryByteSource source(Bytes(bytes));
  return ReadSettingsRecords(source, out);
}

TEST(SettingsFileTest, KeepsKnownKindsInFileOrderAndSkipsTheRest) {
  std::string unterminated = Record(2, u"x", 5);
  for (size_t i = 0; i < 64; ++i) unterminated[4 + 2 * i] = 'n';  // 64 units, no zero
  const std::string file = Header() + Record(1, u"RIRAvazud") + Record(2, u"RIRAvazud.A", -7) +
                           Record(7, u"RIRAvazud.Odd", 1) + Record(3, u"RIRAvazud.R", 0, 2.5) + unterminated +
                           Record(4, u"RIRAvazud.T", 0, 0, u"text") + Record(0, u"RIRAvazud.Zero") +
                           Record(2, u"RIRAvazud.Partial", 9).substr(0, 300);
  SettingList settings;
  const SettingsReadResult result = Read(file, settings);
  ASSERT_EQ(result.status, SettingsReadStatus::kOk);
  EXPECT_FALSE(result.needsRecovery());
  ASSERT_EQ(settings.size(), 4u);
  EXPECT_EQ(NameOf(settings[0]), u"RIRAvazud");
  EXPECT_EQ(settings[0].kind, kSettingSchemaRecord);
  EXPECT_EQ(NameOf(settings[1]), u"RIRAvazud.A");
  EXPECT_EQ(settings[1].number, -7);
  EXPECT_EQ(settings[2].real, 2.5);
  EXPECT_EQ(TextOf(settings[3]), u"text");
}

TEST(SettingsFileTest, HeaderDecidesBetweenReadingRecoveryAndRefusal) {
  struct Case {
    std::string bytes;
    SettingsReadStatus status;
    bool recovery;
    size_t settings;
  } cases[] = {
      {"", SettingsReadStatus::kNoHeader, false, 0},
      {std::string("\x03\x90", 2), SettingsReadStatus::kNoHeader, false, 0},
      {Header(), SettingsReadStatus::kOk, false, 0},
      {Header(2) + Record(2, u"RIRAvazud.A"), SettingsReadStatus::kOk, true, 1},
      {Header(3, 655) + Record(2, u"RIRAvazud.A"), SettingsReadStatus::kWrongRecordSize, false, 0},
      {Header(9, 1) + Record(2, u"RIRAvazud.A"), SettingsReadStatus::kWrongRecordSize, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 3)));
    SettingList settings;
    const SettingsReadResult result = Read(c.bytes, settings);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.needsRecovery(), c.recovery);
    EXPECT_EQ(settings.size(), c.settings);
  }
}

TEST(SettingsFileTest, TextWithoutTerminatorKeepsItsFirst255Characters) {
  std::string record = Record(4, u"RIRAvazud.T");
  for (size_t i = 0; i < 256; ++i) record[144 + 2 * i] = 'x';
  SettingList settings;
  ASSERT_EQ(Read(Header() + record, settings).status, SettingsReadStatus::kOk);
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(TextOf(settings[0]), std::u16string(255, u'x'));
}

TEST(SettingsFileTest, WritesZerosAfterTerminatorsAndInUnusedFields) {
  // A record read with leftovers behind its strings and in the other kinds' fields.
  std::string dirty = Record(2, u"RIRAvazud.A", 42, 9.5, u"left over");
  dirty[4 + 2 * 12] = 'Z';  // behind the name's terminator
  SettingList settings;
  ASSERT_EQ(Read(Header() + dirty + Record(4, u"RIRAvazud.T", 3, 1.0, u"abc"), settings).status,
            SettingsReadStatus::kOk);
  const std::string encoded = EncodeSettingRecords(settings);
  EXPECT_EQ(encoded, Record(2, u"RIRAvazud.A", 42) + Record(4, u"RIRAvazud.T", 0, 0, u"abc"));
  EXPECT_EQ(SettingsFileHeader(), std::string_view("\x03\x90\x02", 3));
}

TEST(SettingsFileTest, LargeFileOfSkippedRecordsIsReadInBoundedChunks) {
  // 20,000 unknown records and the only real one at the very end.
  std::string file = Header();
  file.reserve(3 + 20001 * 656);
  const std::string skipped = Record(99, u"RIRAvazud.Skip");
  for (int i = 0; i < 20000; ++i) file += skipped;
  file += Record(2, u"RIRAvazud.Last", 5);
  SettingList settings;
  ASSERT_EQ(Read(file, settings).status, SettingsReadStatus::kOk);
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0].number, 5);
  EXPECT_LT(settings.capacity(), 20000u);
}

// The size hint (the file's size when it was opened) only sizes the reads: a file
// that grew or shrank since is read to its real end.
TEST(SettingsFileTest, SizeHintNeverBoundsTheRead) {
  class HintedSource : public MemoryByteSource {
   public:
    HintedSource(std::span<const uint8_t> data, size_t hint) : MemoryByteSource(data), hint_(hint) {}
    size_t SizeHint() const override { return hint_; }

   private:
    size_t hint_;
  };
  const std::string file = testing::NumberFile(9);
  for (size_t hint : {size_t{1}, size_t{700}, file.size(), size_t{100000000}}) {
    HintedSource source(Bytes(file), hint);
    SettingList settings;
    ASSERT_EQ(ReadSettingsRecords(source, settings).status, SettingsReadStatus::kOk) << hint;
    EXPECT_EQ(settings.size(), 9u) << hint;
  }
}

// The fuzz target's checks (no read past a buffer, safe kept records, a write that
// reads back the same) over malformed inputs of every shape and random damage to a
// valid file.
TEST(SettingsFileTest, FuzzTargetHoldsOnMalformedInputs) {
  const std::string valid = testing::NumberFile(6) + Record(4, u"RIRAvazud.T", 0, 0, u"text");
  std::vector<std::string> inputs = {
      "", "\x03", std::string("\x03\x90", 2), std::string("\x03\x90\x02", 3), valid.substr(0, 3 + 656 + 17),
      valid.substr(0, valid.size() - 1), Header(3, 0xFFFF) + valid.substr(3), Header(0) + valid.substr(3),
  };
  std::mt19937 random(12345);
  for (int i = 0; i < 300; ++i) {
    std::string damaged = valid;
    for (int flips = 1 + static_cast<int>(random() % 8); flips > 0; --flips)
      damaged[random() % damaged.size()] = static_cast<char>(random());
    damaged.resize(random() % (damaged.size() + 1));
    inputs.push_back(damaged);
  }
  for (const std::string& input : inputs)
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()), 0);
}

}  // namespace
}  // namespace kolvane::machines

// Machine definitions loaded from and saved to the settings database.
#include "machines/machine_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "machines/machine_setting_keys.h"
#include "machines/settings_database.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "settings_test_support.h"

namespace kolvane::machines {
namespace {

namespace fs = std::filesystem;

using testing::HostFixture;
using testing::NumberFile;
using testing::ReadFile;
using testing::WriteFile;

// A loaded database over a file of six unrelated settings.
struct StoreFixture : HostFixture {
  StoreFixture() : db(HostDirectory::Fixed(dir.path())) {
    WriteFile(databasePath(), NumberFile(6));
    EXPECT_EQ(db.OpenKey(kSettingsKey), 0);
  }
  void SaveMachineAs(int32_t slot, int32_t id, std::u16string name) {
    MachineStore store(db);
    store.record().MachineID = id;
    store.record().MachineName = std::move(name);
    ASSERT_TRUE(store.SaveMachine(slot));
  }
  // Rewrites the file without the settings named (full names) and reloads it.
  void DropSettings(std::initializer_list<std::u16string_view> names) {
    SettingList kept;
    for (const tag_Setting& s : db.settings())
      if (std::find(names.begin(), names.end(), NameOf(s)) == names.end()) kept.push_back(s);
    db.Close();
    WriteFile(databasePath(), std::string(SettingsFileHeader()) + EncodeSettingRecords(kept));
    ASSERT_EQ(db.OpenKey(kSettingsKey), 0);
  }
  SettingsDatabase db;
};

TEST(MachineStoreTest, LoadMachineByIdFindsTheSlotWithThatId) {
  StoreFixture f;
  f.SaveMachineAs(0, 7, u"Seven");
  f.SaveMachineAs(1, 9, u"Nine");
  MachineStore store(f.db);
  ASSERT_TRUE(store.WriteNumber(u"NumberMachines", 2));
  EXPECT_TRUE(store.LoadMachineById(9));
  EXPECT_EQ(store.record().MachineName, u"Nine");
  EXPECT_EQ(store.record().MachineID, 9);
  EXPECT_FALSE(store.LoadMachineById(8));
  ASSERT_TRUE(store.WriteNumber(u"NumberMachines", 1));
  EXPECT_FALSE(store.LoadMachineById(9));  // beyond the count
  ASSERT_TRUE(store.WriteNumber(u"NumberMachines", 0));
  EXPECT_FALSE(store.LoadMachineById(7));
}

TEST(MachineStoreTest, EveryFieldSurvivesASaveAndALoad) {
  StoreFixture f;
  MachineStore writer(f.db);
  const auto keys = MachineSettingKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    const MachineSettingKey& k = keys[i];
    if (k.kind == SettingKind::kText) writer.record().*k.text = platform::Widen(k.key);
    if (k.kind == SettingKind::kInteger) {
      writer.record().*k.integer = (k.rule == MissingRule::kFlag) ? 1 : int32_t(i) + 10;
    }
    if (k.kind == SettingKind::kReal) writer.record().*k.real = double(i) + 0.25;
  }
  ASSERT_TRUE(writer.SaveMachine(3));
  MachineStore reader(f.db);
  ASSERT_TRUE(reader.LoadMachine(3));
  for (size_t i = 0; i < keys.size(); ++i) {
    const MachineSettingKey& k = keys[i];
    SCOPED_TRACE(k.key);
    if (k.kind == SettingKind::kText) {
      EXPECT_EQ(reader.record().*k.text, writer.record().*k.text);
    } else if (k.kind == SettingKind::kInteger) {
      EXPECT_EQ(reader.record().*k.integer, writer.record().*k.integer);
    } else {
      EXPECT_EQ(reader.record().*k.real, writer.record().*k.real);
    }
  }
  // Stored under slot + 1, with the keys as they are written.
  std::u16string text;
  int32_t number = 0;
  EXPECT_EQ(f.db.QueryText(u"MinXLimit_4", text), 0);
  EXPECT_EQ(text, FormatStoredReal(writer.record().MinXLimit));
  EXPECT_EQ(f.db.QueryNumber(u"AllowCircular4", number), 0);
  EXPECT_EQ(f.db.QueryNumber(u"MaxPositionVelocityTable4", number), -1);  // a real is a text
}

TEST(MachineStoreTest, MissingAndUnreadableSettingsLeaveDefaultsAndFailTheLoad) {
  StoreFixture f;
  f.SaveMachineAs(0, 1, u"One");
  {
    MachineStore store(f.db);
    ASSERT_TRUE(store.WriteText(u"MinXLimit_1", u"abc"));
  }
  f.DropSettings({u"RIRAvazud.RotabTable2Increment_1", u"RIRAvazud.XAddress_1", u"RIRAvazud.TableAddress_1",
                  u"RIRAvazud.UnitsExpected_1", u"RIRAvazud.EnableInterface_1", u"RIRAvazud.MacroType_1"});
  MachineStore store(f.db);
  store.record().TableAxis = 2;  // the address default counts from the value held before the load
  store.record().RotabTable2Increment = 7.0;
  store.record().MinXLimit = 3.0;
  ASSERT_TRUE(store.WriteNumber(u"Units_1", 1));
  EXPECT_FALSE(store.LoadMachine(0));
  const MachineDefinition& r = store.record();
  EXPECT_EQ(r.MachineName, u"One");
  EXPECT_EQ(r.RotabTable2Increment, 1.0);
  EXPECT_EQ(r.MinXLimit, 0.0);
  EXPECT_EQ(r.XAddress, 5006);
  EXPECT_EQ(r.TableAddress, 5006);
  EXPECT_EQ(r.YAddress, 0);  // stored
  EXPECT_EQ(r.TableAxis, 0);  // stored
  EXPECT_EQ(r.UnitsExpected, 1.0);
  EXPECT_EQ(r.EnableInterface, 1);
  EXPECT_EQ(r.MacroType, 0);
}

TEST(MachineStoreTest, EnableInterfaceIsStoredAndReadAsAFlag) {
  struct Case {
    int32_t field, stored, loaded;
  } cases[] = {{1, 1, 1}, {5, 0, 0}, {0, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    StoreFixture f;
    MachineStore store(f.db);
    store.record().EnableInterface = c.field;
    ASSERT_TRUE(store.SaveMachine(0));
    int32_t stored = -9;
    EXPECT_EQ(f.db.QueryNumber(u"EnableInterface_1", stored), 0);
    EXPECT_EQ(stored, c.stored);
    ASSERT_TRUE(store.WriteNumber(u"EnableInterface_1", 5));
    EXPECT_TRUE(store.LoadMachine(0));
    EXPECT_EQ(store.record().EnableInterface, 1);
  }
}

TEST(MachineStoreTest, WithoutADatabaseTheTestMachineIsCreatedAndLoaded) {
  HostFixture host;
  MachineDefinition record;
  {
    testing::ScopedHostDirectory scoped(host.dir.path());
    EXPECT_TRUE(LoadMachineDefinitionById(1, record));
  }
  EXPECT_EQ(record.MachineID, 1);
  EXPECT_EQ(record.MachineName, u"Test");
  EXPECT_EQ(record.InterfaceType, 8);
  EXPECT_EQ(record.ChannelNumber, u"1");
  EXPECT_EQ(record.ReqMeasString, u"G65P9821 X%x Y%y Z%z \r\n");
  EXPECT_EQ(record.AxesMapString, u"XYZABCbbbbbb");
  EXPECT_EQ(record.UnitsExpected, 0.03937);
  EXPECT_EQ(ReadFile(host.dataDirectory() + "/Test/COMPENS.DAT").size(), 36336u);

  // On disk after the last release: the count, then the machine in writing order.
  SettingsDatabase reread = host.NewDatabase();
  ASSERT_EQ(reread.OpenKey(kSettingsKey), 0);
  const auto& s = reread.settings();
  ASSERT_EQ(s.size(), 1 + MachineSettingKeys().size());
  const std::u16string_view expected[] = {u"RIRAvazud.NumberMachines", u"RIRAvazud.MachineName_1",
                                          u"RIRAvazud.ConnectionText_1", u"RIRAvazud.ChannelNumber_1"};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(NameOf(s[i]), expected[i]);
  EXPECT_EQ(NameOf(s.back()), u"RIRAvazud.RotabTable2Increment_1");
  EXPECT_EQ(TextOf(s.back()), u"1.000000");
}

TEST(MachineStoreTest, UnreadableDatabaseIsKeptAndTheTestMachineTakesItsPlace) {
  HostFixture host;
  WriteFile(host.databasePath(), NumberFile(5));
  testing::ScopedHostDirectory scoped(host.dir.path());
  platform::UserMessageCapture capture;
  MachineDefinition record;
  EXPECT_TRUE(LoadMachineDefinitionById(1, record));
  EXPECT_EQ(record.MachineName, u"Test");
  ASSERT_EQ(capture.messages().size(), 1u);
  size_t kept = 0;
  for (const auto& entry : fs::directory_iterator(host.dataDirectory())) {
    if (entry.path().filename().string().rfind("CncSettings.dat.unreadable-", 0) != 0) continue;
    ++kept;
    EXPECT_EQ(ReadFile(entry.path().string()), NumberFile(5));
    EXPECT_NE(capture.messages()[0].text.find(platform::FromNarrow(entry.path().string())), std::u16string::npos);
  }
  EXPECT_EQ(kept, 1u);
}

TEST(MachineStoreTest, HugeMachineCountIsAnsweredWithoutAScanPerSlot) {
  StoreFixture f;
  f.SaveMachineAs(0, 4, u"Four");
  f.SaveMachineAs(1, 5, u"Five");
  MachineStore store(f.db);
  ASSERT_TRUE(store.WriteNumber(u"MachineID_3", 5));  // a later slot with the same id
  ASSERT_TRUE(store.WriteNumber(u"NumberMachines", 2147483647));
  // A lookup per slot would run for billions of slots; the test's time limit in
  // ctest is what catches that, not a clock here.
  EXPECT_TRUE(store.LoadMachineById(5));
  EXPECT_EQ(store.record().MachineName, u"Five");
  EXPECT_FALSE(store.LoadMachineById(6));
}

// Only the names of machine settings count, with the slot as "%d" writes it; keys
// that end in a digit ("Reverse1%d") are told apart from their slot number.
TEST(MachineStoreTest, HeldSlotsAreTheSlotsBelowTheCountWithAMachineSetting) {
  StoreFixture f;
  MachineStore store(f.db);
  ASSERT_TRUE(store.WriteText(u"MachineName_1", u"One"));
  ASSERT_TRUE(store.WriteNumber(u"Reverse112", 1));       // Reverse1 of slot 12
  ASSERT_TRUE(store.WriteNumber(u"AllowCircular4", 1));   // a key without "_"
  ASSERT_TRUE(store.WriteNumber(u"MachineID_05", 5));     // not how "%d" writes 5
  ASSERT_TRUE(store.WriteNumber(u"MachineID_0", 5));      // no slot 0
  ASSERT_TRUE(store.WriteNumber(u"NotAKey_3", 5));
  ASSERT_TRUE(store.WriteNumber(u"MachineID_99999999999", 5));
  EXPECT_EQ(store.HeldSlots(2147483647), (std::vector<int32_t>{0, 3, 11}));
  EXPECT_EQ(store.HeldSlots(12), (std::vector<int32_t>{0, 3, 11}));
  EXPECT_EQ(store.HeldSlots(11), (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(store.HeldSlots(0), std::vector<int32_t>{});
}

TEST(MachineStoreTest, StoredRealsAreReadAsPercentLfReadsThem) {
  struct Case {
    std::u16string_view text;
    bool ok;
    double value;
  } cases[] = {
      {u"0.039370", true, 0.03937}, {u"  -2.5xyz", true, -2.5}, {u"+1e3", true, 1000.0},
      {u"abc", false, 9.0},         {u"", false, 9.0},          {u"--1", false, 9.0},
      {u"1e999", true, INFINITY},   {u"0x1.8p1", true, 3.0},    {u" -0X10", true, -16.0},
      {u"0x", false, 9.0},          {u"0x1p99999", true, INFINITY}, {u"0x1p-99999", true, 0.0},
  };
  for (const Case& c : cases) {
    double value = 9.0;
    EXPECT_EQ(ParseStoredReal(c.text, value), c.ok) << platform::ToUtf8(c.text);
    EXPECT_EQ(value, c.value) << platform::ToUtf8(c.text);
  }
  EXPECT_EQ(FormatStoredReal(0.03937), u"0.039370");
}

}  // namespace
}  // namespace kolvane::machines

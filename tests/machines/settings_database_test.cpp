// The settings database over real files in a temporary host directory.
#include "machines/settings_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/file_path.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "settings_test_support.h"

namespace kolvane::machines {
namespace {

namespace fs = std::filesystem;

using platform::UserMessageCapture;
using testing::Header;
using testing::HostFixture;
using testing::NumberFile;
using testing::ReadFile;
using testing::TempDirectory;
using testing::Record;
using testing::WriteFile;

std::vector<std::u16string> Texts(const UserMessageCapture& capture) {
  std::vector<std::u16string> texts;
  for (const auto& m : capture.messages()) texts.push_back(m.text);
  return texts;
}

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SettingsDatabaseTest, LoadNeedsMoreThanFiveSettings) {
  for (int count : {5, 6}) {
    SCOPED_TRACE(count);
    HostFixture host;
    WriteFile(host.databasePath(), NumberFile(count));
    SettingsDatabase db = host.NewDatabase();
    EXPECT_EQ(db.OpenKey(kSettingsKey), count == 6 ? 0 : -1);
    EXPECT_EQ(db.loaded(), count == 6);
    EXPECT_EQ(db.settings().size(), count == 6 ? 6u : 0u);
  }
}

TEST(SettingsDatabaseTest, MissingHostOrFileFailsWithoutMessage) {
  HostFixture host;
  UserMessageCapture capture;
  for (const std::string& directory : {std::string(""), std::string("/x"), host.dir.path()}) {
    SettingsDatabase db{HostDirectory::Fixed(directory)};
    EXPECT_EQ(db.OpenKey(kSettingsKey), -1) << directory;
    EXPECT_FALSE(db.loaded());
  }
  SettingsDatabase noHost{HostDirectory::Fixed("")};
  EXPECT_EQ(noHost.CreateDatabase(u"Test"), -1);
  EXPECT_TRUE(capture.messages().empty());
}

TEST(SettingsDatabaseTest, OlderSchemaIsRecoveredAndRewritten) {
  HostFixture host;
  const std::string old = NumberFile(6, 2);
  WriteFile(host.databasePath(), old);
  UserMessageCapture capture;
  SettingsDatabase db = host.NewDatabase();
  ASSERT_EQ(db.OpenKey(kSettingsKey), 0);
  EXPECT_EQ(Texts(capture), std::vector<std::u16string>{u"NC Database Version Mismatch... Attempting recovery"});
  EXPECT_EQ(ReadFile(host.databasePath() + "Recover"), old);
  EXPECT_EQ(ReadFile(host.databasePath() + "o"), old);
  EXPECT_EQ(ReadFile(host.databasePath()), NumberFile(6, 3));
  EXPECT_FALSE(db.dirty());
}

TEST(SettingsDatabaseTest, OtherRecordSizeAbortsAndLeavesTheFile) {
  HostFixture host;
  const std::string file = Header(3, 600) + NumberFile(6).substr(3);
  WriteFile(host.databasePath(), file);
  UserMessageCapture capture;
  SettingsDatabase db = host.NewDatabase();
  EXPECT_EQ(db.OpenKey(kSettingsKey), -1);
  EXPECT_EQ(Texts(capture), std::vector<std::u16string>{u"NC Database Version Mismatch ... Aborting"});
  EXPECT_EQ(ReadFile(host.databasePath()), file);
}

TEST(SettingsDatabaseTest, LookupTakesTheFirstOfEqualNamesAndStoringReplacesIt) {
  HostFixture host;
  WriteFile(host.databasePath(), NumberFile(6) + Record(4, u"RIRAvazud.Dup", 0, 0, u"first") +
                                     Record(2, u"RIRAvazud.Dup", 2) + Record(2, u"RIRAvazud.Num", 8));
  SettingsDatabase db = host.NewDatabase();
  ASSERT_EQ(db.OpenKey(kSettingsKey), 0);
  int32_t number = -1;
  std::u16string text;
  EXPECT_EQ(db.QueryNumber(u"Dup", number), -1);  // the first "Dup" is a text
  EXPECT_EQ(number, -1);
  EXPECT_EQ(db.QueryText(u"Dup", text), 0);
  EXPECT_EQ(text, u"first");
  EXPECT_EQ(db.QueryText(u"Num", text), -1);
  EXPECT_EQ(db.QueryNumber(u"num", number), -1);  // names are case-sensitive

  EXPECT_EQ(db.SetNumber(u"Dup", 5), 0);  // replaces the text by a number, in place
  EXPECT_EQ(db.SetText(u"New", u"appended"), 0);
  EXPECT_TRUE(db.dirty());
  EXPECT_EQ(db.QueryNumber(u"Dup", number), 0);
  EXPECT_EQ(number, 5);
  ASSERT_EQ(db.settings().size(), 10u);
  EXPECT_EQ(NameOf(db.settings()[6]), u"RIRAvazud.Dup");
  EXPECT_EQ(db.settings()[6].kind, kSettingNumber);
  EXPECT_EQ(db.settings()[7].number, 2);  // the later duplicate stays as it was
  EXPECT_EQ(NameOf(db.settings()[9]), u"RIRAvazud.New");
}

TEST(SettingsDatabaseTest, TooLongTextsAndNamesAreRefusedWithAMessage) {
  HostFixture host;
  WriteFile(host.databasePath(), NumberFile(6));
  SettingsDatabase db = host.NewDatabase();
  ASSERT_EQ(db.OpenKey(kSettingsKey), 0);
  UserMessageCapture capture;
  const std::u16string longText(300, u'a');
  const std::u16string longName(54, u'n');  // "RIRAvazud." + 54 = 64 characters
  EXPECT_EQ(db.SetText(u"T", longText), -1);
  EXPECT_EQ(db.SetText(u"T", std::u16string(255, u'b')), 0);
  int32_t number = 0;
  EXPECT_EQ(db.QueryNumber(longName, number), -1);
  EXPECT_EQ(db.SetNumber(longName, 1), -1);
  EXPECT_EQ(db.SetNumber(std::u16string(53, u'n'), 1), 0);
  EXPECT_EQ(Texts(capture), (std::vector<std::u16string>{
                                u"NC Parameter Value String " + longText + u" too long",
                                u"NC Parameter Name RIRAvazud." + longName + u" too long",
                                u"NC Parameter Name RIRAvazud." + longName + u" too long",
                            }));
  EXPECT_EQ(db.settings().size(), 8u);
}

TEST(SettingsDatabaseTest, SaveWritesTheListAndKeepsTheOldFileAsBackup) {
  HostFixture host;
  const std::string old = NumberFile(6);
  WriteFile(host.databasePath(), old);
  WriteFile(host.databasePath() + "o", "an older backup");
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write;
  fs::permissions(host.databasePath(), mode);
  const fs::perms kept = fs::status(host.databasePath()).permissions();  // Windows knows no group bits
  SettingsDatabase db = host.NewDatabase();
  ASSERT_EQ(db.OpenKey(kSettingsKey), 0);
  EXPECT_EQ(db.Save(), 0);  // not dirty: nothing happens
  EXPECT_EQ(ReadFile(host.databasePath() + "o"), "an older backup");
  ASSERT_EQ(db.SetText(u"T", u"abc"), 0);
  EXPECT_EQ(db.Save(), 0);
  EXPECT_FALSE(db.dirty());
  EXPECT_EQ(ReadFile(host.databasePath()), old + Record(4, u"RIRAvazud.T", 0, 0, u"abc"));
  EXPECT_EQ(ReadFile(host.databasePath() + "o"), old);
  EXPECT_EQ(fs::status(host.databasePath()).permissions(), kept);
  EXPECT_EQ(FilesIn(host.dataDirectory()),
            (std::vector<std::string>{"CncSettings.dat", "CncSettings.dat.lock", "CncSettings.dato"}));
}

// A crash at any point of a save leaves the database whole under its own name, old or
// new, and a later load reads it.
TEST(SettingsDatabaseTest, SaveInterruptedAtAnyStepLosesNothing) {
  using Step = SettingsDatabase::SaveStep;
  for (Step stop : {Step::kNewFileWritten, Step::kBackupMade}) {
    SCOPED_TRACE(static_cast<int>(stop));
    HostFixture host;
    const std::string old = NumberFile(6);
    WriteFile(host.databasePath(), old);
    {
      SettingsDatabase db = host.NewDatabase();
      ASSERT_EQ(db.OpenKey(kSettingsKey), 0);
      ASSERT_EQ(db.SetNumber(u"Added", 1), 0);
      db.SetSaveInterruptionForTesting([&](Step step) { return step != stop; });
      EXPECT_EQ(db.Save(), -1);
    }
    EXPECT_EQ(ReadFile(host.databasePath()), old);
    if (stop == Step::kBackupMade) {
      EXPECT_EQ(ReadFile(host.databasePath() + "o"), old);
    }
    SettingsDatabase reread = host.NewDatabase();
    EXPECT_EQ(reread.OpenKey(kSettingsKey), 0);
    EXPECT_EQ(reread.settings().size(), 6u);
  }
}

TEST(SettingsDatabaseTest, CreateDatabaseMakesTheFileAndTheMachineDataOnce) {
  HostFixture host;
  SettingsDatabase db = host.NewDatabase();
  EXPECT_EQ(db.CreateDatabase(u"Test"), 0);
  EXPECT_TRUE(db.loaded());
  EXPECT_TRUE(db.created());
  EXPECT_FALSE(fs::exists(host.databasePath())) << "an empty database is written by the next save, if any";
  const std::string compensation = host.dataDirectory() + "/Test/COMPENS.DAT";
  const std::string data = ReadFile(compensation);
  ASSERT_EQ(data.size(), 36336u);
  auto value = [&](size_t record, size_t index) {
    double v;
    std::memcpy(&v, data.data() + record * 12112 + index * 8, 8);
    return v;
  };
  const double expected[3][8] = {{-110, 0, 0, 5, -120, -110, 0, 200},
                                 {-210, 0, 0, 5, -220, -210, 0, 200},
                                 {129, 0, 0, 5, 119, 129, 0, 200}};
  for (size_t r = 0; r < 3; ++r) {
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(value(r, i), expected[r][i]) << r << "," << i;
    for (size_t i = 8; i < 1514; ++i) ASSERT_EQ(value(r, i), 0.0) << r << "," << i;
  }

  WriteFile(compensation, "edited by the host");
  SettingsDatabase again = host.NewDatabase();
  EXPECT_EQ(again.CreateDatabase(u"Test"), 0);
  EXPECT_EQ(ReadFile(compensation), "edited by the host");
  // Short names and names that are paths make no directory.
  for (std::u16string_view name : {u"", u"ab", u"../Up", u"a/b"}) EXPECT_EQ(again.CreateDatabase(name), 0);
  EXPECT_EQ(FilesIn(host.dataDirectory()), (std::vector<std::string>{"CncSettings.dat.lock", "Test"}));
  EXPECT_EQ(FilesIn(host.dir.path()), std::vector<std::string>{"CncMachineData"});
}

// First use in a host directory named outside ASCII: é, and Š and €, which the ANSI
// code page 1252 keeps above 0x7F where Latin-1 has control characters. The library
// is handed the name as its narrow text, as a host passes it, in a process that
// never called setlocale; the data directory and the database are made in that very
// directory and read back, and so is a machine's directory named the same way where
// the narrow encoding holds those characters (POSIX's C locale does not).
TEST(SettingsDatabaseTest, FirstUseInAHomeNamedOutsideAsciiMakesAndReadsThatHome) {
  TempDirectory dir;
  const fs::path home = fs::path(dir.path()) / fs::path(u8"home-\u00e9\u0160\u20ac");
  const std::string narrow = platform::NarrowPath(home);
  if (platform::FsPath(narrow) != home) GTEST_SKIP() << "the narrow encoding of this system cannot name the home";
  fs::create_directory(home);  // the host's installation directory, where the library makes CncMachineData
  const std::u16string machine = u"Mill \u00e9\u0160\u20ac";
  const bool machineNamed = platform::FromNarrow(platform::ToNarrow(machine)) == machine;
  {
    SettingsDatabase db{HostDirectory::Fixed(narrow)};
    ASSERT_EQ(db.CreateDatabase(machine), 0);
    for (char16_t n = u'0'; n <= u'5'; ++n) ASSERT_EQ(db.SetNumber(u"N" + std::u16string(1, n), n - u'0'), 0);
    ASSERT_EQ(db.Save(), 0);  // six settings: a database that loads
  }
  EXPECT_TRUE(fs::is_regular_file(home / "CncMachineData" / "CncSettings.dat"));
  if (machineNamed) {
    EXPECT_EQ(fs::file_size(home / "CncMachineData" / platform::FsPath(machine) / "COMPENS.DAT"), 36336u);
  }
  std::vector<fs::path> made;
  for (const auto& entry : fs::directory_iterator(dir.path())) made.push_back(entry.path());
  EXPECT_EQ(made, std::vector<fs::path>{home}) << "no other directory, under a misread name";
  SettingsDatabase again{HostDirectory::Fixed(narrow)};
  ASSERT_EQ(again.OpenKey(kSettingsKey), 0);
  int32_t count = 0;
  EXPECT_EQ(again.QueryNumber(u"N5", count), 0);
  EXPECT_EQ(count, 5);
}

TEST(SettingsDatabaseTest, UnreadableFileIsKeptBeforeANewDatabaseReplacesIt) {
  HostFixture host;
  const std::string unreadable = NumberFile(5);
  WriteFile(host.databasePath(), unreadable);
  SettingsDatabase db = host.NewDatabase();
  UserMessageCapture capture;
  EXPECT_EQ(db.CreateKey(kSettingsKey), 0);  // the load fails, a new database is made
  EXPECT_FALSE(fs::exists(host.databasePath())) << "the new database is written by the next save";
  std::vector<std::string> files = FilesIn(host.dataDirectory());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], "CncSettings.dat.lock");
  const std::string prefix = "CncSettings.dat.unreadable-";
  ASSERT_EQ(files[1].size(), prefix.size() + 14) << files[1];  // YYYYMMDDHHMMSS
  EXPECT_EQ(files[1].substr(0, prefix.size()), prefix);
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  EXPECT_TRUE(std::all_of(files[1].begin() + prefix.size(), files[1].end(), isDigit)) << files[1];
  const std::string kept = platform::JoinPath(host.dataDirectory(), files[1]);
  EXPECT_EQ(ReadFile(kept), unreadable);
  const std::string message =
      "The settings file " + host.databasePath() + " could not be read; it was kept as " + kept;
  EXPECT_EQ(Texts(capture), std::vector<std::u16string>{platform::FromNarrow(message)});
}

TEST(SettingsDatabaseTest, CreateKeyReadsAnExistingDatabaseInsteadOfReplacingIt) {
  HostFixture host;
  WriteFile(host.databasePath(), NumberFile(6));
  SettingsDatabase db = host.NewDatabase();
  EXPECT_EQ(db.CreateKey(kSettingsKey), 0);
  EXPECT_EQ(db.settings().size(), 6u);
  EXPECT_EQ(ReadFile(host.databasePath()), NumberFile(6));
}

TEST(SettingsDatabaseTest, ProcessWideInstanceIsSharedAndSavedByTheLastRelease) {
  HostFixture host;
  WriteFile(host.databasePath(), NumberFile(6));
  testing::ScopedHostDirectory scoped(host.dir.path());
  SettingsDatabase* first = SettingsDatabase::Acquire();
  SettingsDatabase* second = SettingsDatabase::Acquire();
  EXPECT_EQ(first, second);
  ASSERT_EQ(first->OpenKey(kSettingsKey), 0);
  ASSERT_EQ(first->SetNumber(u"Shared", 3), 0);
  first->Release();
  EXPECT_EQ(ReadFile(host.databasePath()), NumberFile(6));  // still referenced
  second->Release();
  EXPECT_EQ(ReadFile(host.databasePath()), NumberFile(6) + Record(2, u"RIRAvazud.Shared", 3));
}

}  // namespace
}  // namespace kolvane::machines

// One settings file used by several programs at once: databases of their own in
// this process stand for other programs where the order of the steps matters, and
// real processes meet a home without a settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "machines/machine_store.h"
#include "machines/settings_database.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "settings_test_support.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace kolvane::machines {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using platform::UserMessageCapture;
using testing::HostFixture;
using testing::NumberFile;
using testing::ReadFile;
using testing::WriteFile;

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<std::string> kDefaultFiles = {"CncSettings.dat", "CncSettings.dat.lock", "Test"};

// A program whose load failed (no file, an empty one, one it cannot read) while
// another program created the database: the late one finds that database and
// neither replaces it nor keeps it as unreadable.
TEST(SettingsSharing, ADatabaseMadeAfterAFailedLoadIsFoundNotSetAside) {
  const struct {
    const char* name;
    std::optional<std::string> before;
    size_t keptAsUnreadable;  // by the program that creates the database
  } cases[] = {{"no file", std::nullopt, 0}, {"empty file", "", 0}, {"five settings", NumberFile(5), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostFixture host;
    if (c.before) WriteFile(host.databasePath(), *c.before);
    UserMessageCapture capture;
    SettingsDatabase late = host.NewDatabase();
    EXPECT_EQ(late.OpenKey(kSettingsKey), -1);

    SettingsDatabase first = host.NewDatabase();
    MachineStore firstStore(first);
    ASSERT_EQ(firstStore.CreateDefaultDatabase(), 0);
    EXPECT_TRUE(first.created());
    EXPECT_FALSE(first.dirty());
    // Whole on disk at once, not at a later save.
    SettingsDatabase reader = host.NewDatabase();
    EXPECT_EQ(reader.OpenKey(kSettingsKey), 0);
    first.Close();
    const std::string made = ReadFile(host.databasePath());
    const size_t messages = capture.messages().size();
    EXPECT_EQ(messages, c.keptAsUnreadable);

    MachineStore lateStore(late);
    EXPECT_EQ(lateStore.CreateDefaultDatabase(), 0);
    EXPECT_TRUE(late.loaded());
    EXPECT_FALSE(late.created());
    EXPECT_TRUE(lateStore.LoadMachineById(1));
    late.Close();
    EXPECT_EQ(ReadFile(host.databasePath()), made);
    EXPECT_EQ(capture.messages().size(), messages) << "nothing more is kept aside or reported";
    std::vector<std::string> files = FilesIn(host.dataDirectory());
    std::vector<std::string> expected = kDefaultFiles;
    if (c.before && !c.before->empty()) {
      ASSERT_EQ(files.size(), 4u);
      EXPECT_TRUE(files[2].starts_with("CncSettings.dat.unreadable-")) << files[2];
      files.erase(files.begin() + 2);
    }
    if (c.before && c.before->empty()) expected.insert(expected.begin() + 2, "CncSettings.dato");
    EXPECT_EQ(files, expected);
  }
}

// When ".dato" already names the database file itself (two programs backed up the
// same version), the rename of the new backup does nothing; its temporary name
// must not stay behind.
TEST(SettingsSharing, ABackupThatIsAlreadyTheFileLeavesNoTemporaryName) {
  HostFixture host;
  WriteFile(host.databasePath(), NumberFile(6));
  std::error_code error;
  fs::create_hard_link(host.databasePath(), host.databasePath() + "o", error);
  if (error) GTEST_SKIP() << "the file system has no hard links: " << error.message();
  SettingsDatabase db = host.NewDatabase();
  ASSERT_EQ(db.OpenKey(kSettingsKey), 0);
  ASSERT_EQ(db.SetNumber(u"Added", 1), 0);
  ASSERT_EQ(db.Save(), 0);
  EXPECT_EQ(FilesIn(host.dataDirectory()),
            (std::vector<std::string>{"CncSettings.dat", "CncSettings.dat.lock", "CncSettings.dato"}));
  EXPECT_EQ(ReadFile(host.databasePath() + "o"), NumberFile(6));
}

TEST(SettingsSharing, ASaveWaitsForTheLockAndFailsClearlyWhenItCannotBeHad) {
  HostFixture host;
  WriteFile(host.databasePath(), NumberFile(6));
  SettingsDatabase holder = host.NewDatabase();
  ASSERT_EQ(holder.LockFile(), platform::FileLock::Result::kLocked);
  ASSERT_EQ(holder.LockFile(), platform::FileLock::Result::kLocked);  // holds nest
  holder.UnlockFile();

  SettingsDatabase db = host.NewDatabase();
  db.SetLockWait(50ms);
  ASSERT_EQ(db.OpenKey(kSettingsKey), 0);
  ASSERT_EQ(db.SetNumber(u"Added", 1), 0);
  {
    UserMessageCapture capture;
    EXPECT_EQ(db.Save(), -1);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text,
              platform::FromNarrow("The settings file " + host.databasePath() +
                                   " is in use by another program, which has held its lock file " +
                                   host.databasePath() + ".lock for 50 ms; the settings were not saved"));
  }
  EXPECT_TRUE(db.dirty());
  EXPECT_EQ(ReadFile(host.databasePath()), NumberFile(6));

  holder.UnlockFile();
  EXPECT_EQ(db.Save(), 0);
  EXPECT_EQ(ReadFile(host.databasePath()).size(), NumberFile(6).size() + 656);
}

// A save killed before its rename leaves its new file (and its new backup) under a
// temporary name. The next save, holding the lock, removes those of its own file and
// nothing else: not another file's, not a name that only looks alike.
TEST(SettingsSharing, ASaveRemovesTheTemporariesThatKilledSavesOfTheFileLeft) {
  using Step = SettingsDatabase::SaveStep;
  HostFixture host;
  WriteFile(host.databasePath(), NumberFile(6));
  for (Step stop : {Step::kNewFileWritten, Step::kBackupMade}) {
    SettingsDatabase killed = host.NewDatabase();
    ASSERT_EQ(killed.OpenKey(kSettingsKey), 0);
    ASSERT_EQ(killed.SetNumber(u"Lost", 1), 0);
    killed.SetSaveInterruptionForTesting([&](Step step) { return step != stop; });
    ASSERT_EQ(killed.Save(), -1);
  }
  const std::string data = host.dataDirectory() + "/";
  WriteFile(data + "CncSettings.dato.new-0badf00d", "a backup being made");
  const std::vector<std::string> others = {"Other.dat.new-0badf00d", "CncSettings.dat.new-notes.txt",
                                           "CncSettings.dat.new-0badf00d.txt", "CncSettings.dat.new-0BADF00D",
                                           "CncSettings.datRecover.new-0badf00d"};
  for (const std::string& name : others) WriteFile(data + name, "not a save's");
  size_t temporaries = 0;
  for (const std::string& name : FilesIn(host.dataDirectory()))
    temporaries += name.starts_with("CncSettings.dat.new-") || name.starts_with("CncSettings.dato.new-");
  // The second killed save removed the first one's new file already.
  ASSERT_EQ(temporaries, 1 + 1 + 3u) << "the killed save left its new file";

  SettingsDatabase next = host.NewDatabase();
  ASSERT_EQ(next.OpenKey(kSettingsKey), 0);
  ASSERT_EQ(next.SetNumber(u"Added", 1), 0);
  ASSERT_EQ(next.Save(), 0);
  std::vector<std::string> expected = {"CncSettings.dat", "CncSettings.dat.lock", "CncSettings.dato"};
  expected.insert(expected.end(), others.begin(), others.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesIn(host.dataDirectory()), expected);
  for (const std::string& name : others) EXPECT_EQ(ReadFile(data + name), "not a save's");
}

// The temporary of a save that is still running is not stale: a save that waits for
// that save's lock leaves it alone, and the running save completes.
TEST(SettingsSharing, ASaveLeavesTheNewFileOfASaveStillRunning) {
  using Step = SettingsDatabase::SaveStep;
  HostFixture host;
  WriteFile(host.databasePath(), NumberFile(6));
  SettingsDatabase running = host.NewDatabase();
  ASSERT_EQ(running.OpenKey(kSettingsKey), 0);
  ASSERT_EQ(running.SetNumber(u"Running", 1), 0);
  SettingsDatabase waiting = host.NewDatabase();
  waiting.SetLockWait(20ms);
  ASSERT_EQ(waiting.OpenKey(kSettingsKey), 0);
  ASSERT_EQ(waiting.SetNumber(u"Waiting", 1), 0);
  std::vector<std::string> seen;
  int waitingResult = 0;
  running.SetSaveInterruptionForTesting([&](Step step) {
    if (step != Step::kNewFileWritten) return true;
    UserMessageCapture capture;  // the busy lock is reported
    waitingResult = waiting.Save();
    seen = FilesIn(host.dataDirectory());
    return true;
  });
  ASSERT_EQ(running.Save(), 0);
  EXPECT_EQ(waitingResult, -1);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::string& n) { return n.starts_with("CncSettings.dat.new-"); }), 1);
  EXPECT_EQ(ReadFile(host.databasePath()).size(), NumberFile(6).size() + 656);
  EXPECT_EQ(FilesIn(host.dataDirectory()),
            (std::vector<std::string>{"CncSettings.dat", "CncSettings.dat.lock", "CncSettings.dato"}));
}

TEST(SettingsSharing, CreatingADatabaseWaitsForTheLockToo) {
  HostFixture host;
  SettingsDatabase holder = host.NewDatabase();
  ASSERT_EQ(holder.LockFile(), platform::FileLock::Result::kLocked);
  SettingsDatabase db = host.NewDatabase();
  db.SetLockWait(20ms);
  MachineStore store(db);
  UserMessageCapture capture;
  EXPECT_EQ(store.CreateDefaultDatabase(), -1);
  EXPECT_FALSE(db.loaded());
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_TRUE(platform::ToUtf8(capture.messages()[0].text).ends_with("; the database was not created"));
  EXPECT_FALSE(fs::exists(host.databasePath()));
}

#ifndef _WIN32

// Runs every command line at once, each through the shell in a thread of its own;
// the exit statuses in order.
std::vector<int> RunTogether(const std::vector<std::string>& commands) {
  std::vector<int> statuses(commands.size(), -1);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < commands.size(); ++i) {
    threads.emplace_back([&, i] {
      const int raw = std::system(commands[i].c_str());
      statuses[i] = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    });
  }
  for (std::thread& t : threads) t.join();
  return statuses;
}

// Several hosts started at once in a home without a settings file: every one loads
// the test machine, one creates the database (nobody saves over it, so there is no
// backup) and nothing is kept as unreadable.
TEST(SettingsSharing, ProgramsStartedTogetherWithoutASettingsFileShareOneNewDatabase) {
  constexpr int kRounds = 5;
  constexpr int kPrograms = 8;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    HostFixture host;
    std::vector<std::string> commands;
    for (int p = 0; p < kPrograms; ++p) {
      commands.push_back("timeout -k 5 60 '" KOLVANE_TEST_SETTINGS_USER "' '" + host.dir.path() + "' 2>'" +
                         (host.dir / ("err" + std::to_string(p))) + "'");
    }
    const std::vector<int> statuses = RunTogether(commands);
    for (int p = 0; p < kPrograms; ++p) {
      EXPECT_EQ(statuses[p], 0) << p;
      EXPECT_EQ(ReadFile(host.dir / ("err" + std::to_string(p))), "") << p;
    }
    EXPECT_EQ(FilesIn(host.dataDirectory()), kDefaultFiles);
  }
}

#endif

}  // namespace
}  // namespace kolvane::machines

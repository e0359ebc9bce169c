// Several `kolvane` processes on one settings file at the same time: every change
// that reports success is in the file afterwards, a first run creates the file
// once, and a lock that another program keeps is reported, not waited for forever.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "cli_runner.h"
#include "machines/settings_database.h"

namespace kolvane::tools::testing {
namespace {

namespace fs = std::filesystem;

class KolvaneSharing : public ::testing::Test {
 protected:
  std::vector<std::string> Machines(std::vector<std::string> args) {
    args.insert(args.begin(), "machines");
    args.insert(args.end(), {"--home", home_.path()});
    return args;
  }
  RunResult Run(std::vector<std::string> args) { return RunKolvane(Machines(std::move(args)), home_.path()); }
  std::string SettingsFile() { return Native(home_ / "CncMachineData/CncSettings.dat"); }
  // The names in the data directory, less the machines' data directories.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home_ / "CncMachineData"))
      if (!entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir home_;
};

TEST_F(KolvaneSharing, ChangesOfDifferentFieldsAtTheSameTimeAllReachTheFile) {
  ASSERT_EQ(Run({"list"}).status, 0);
  const char* fields[] = {"MaxXLimit", "MaxYLimit", "MaxZLimit", "MinXLimit"};
  constexpr int kRounds = 8;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::vector<std::string>> commands;
    for (const char* field : fields) commands.push_back(Machines({"set", "1", field, std::to_string(round)}));
    for (const RunResult& r : RunKolvaneTogether(commands, home_.path())) EXPECT_EQ(r.status, 0) << r.err;
    RunResult show = Run({"show", "1", "--json"});
    ASSERT_EQ(show.status, 0) << show.err;
    const nlohmann::json machine = nlohmann::json::parse(show.out);
    for (const char* field : fields) EXPECT_EQ(machine[field], round) << field;
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"CncSettings.dat", "CncSettings.dat.lock", "CncSettings.dato"}))
      << "no temporary file is left behind";
}

TEST_F(KolvaneSharing, MachinesAddedAtTheSameTimeAreAllKept) {
  ASSERT_EQ(Run({"list"}).status, 0);
  constexpr int kMachines = 8;
  std::vector<std::vector<std::string>> commands;
  for (int id = 10; id < 10 + kMachines; ++id) commands.push_back(Machines({"add", std::to_string(id)}));
  for (const RunResult& r : RunKolvaneTogether(commands, home_.path())) EXPECT_EQ(r.status, 0) << r.err;
  RunResult list = Run({"list"});
  ASSERT_EQ(list.status, 0) << list.err;
  for (int id = 10; id < 10 + kMachines; ++id)
    EXPECT_NE(list.out.find("\n" + std::to_string(id) + "  "), std::string::npos) << id << "\n" << list.out;
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 1 + 1 + kMachines + 1) << list.out;
}

// Several first runs in a home without a settings file: one of them creates it (and
// says so), the others find it; none sets a file aside or fails.
TEST_F(KolvaneSharing, FirstRunsAtTheSameTimeCreateTheSettingsFileOnce) {
  constexpr int kRounds = 4;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    TempDir home;
    std::vector<std::vector<std::string>> commands;
    for (int i = 0; i < 3; ++i) {
      commands.push_back({"machines", "list", "--home", home.path()});
      commands.push_back({"machines", "show", "1", "--home", home.path()});
      commands.push_back({"defaults", "--home", home.path()});
    }
    int created = 0;
    for (const RunResult& r : RunKolvaneTogether(commands, home.path())) {
      EXPECT_EQ(r.status, 0) << r.err;
      if (r.err == "kolvane: created " + Native(home / "CncMachineData/CncSettings.dat") + " with the test machine (id 1)\n")
        ++created;
      else
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(created, 1);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home / "CncMachineData"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CncSettings.dat", "CncSettings.dat.lock", "Test"}));
  }
}

TEST_F(KolvaneSharing, AChangeWhileAnotherProgramHoldsTheLockFailsClearly) {
  ASSERT_EQ(Run({"list"}).status, 0);
  const std::string before = ReadFile(SettingsFile());
  machines::SettingsDatabase other{machines::HostDirectory::Fixed(home_.path())};
  ASSERT_EQ(other.LockFile(), platform::FileLock::Result::kLocked);

  RunResult set = Run({"set", "1", "Units", "1"});
  EXPECT_EQ(set.status, 5);
  EXPECT_EQ(set.err, "kolvane: " + SettingsFile() + " is in use by another program, which has held its lock file " +
                         SettingsFile() + ".lock for 5 seconds; nothing was changed\n");
  EXPECT_EQ(ReadFile(SettingsFile()), before);
  // Reading needs no lock.
  RunResult list = Run({"list"});
  EXPECT_EQ(list.status, 0) << list.err;

  other.UnlockFile();
  EXPECT_EQ(Run({"set", "1", "Units", "1"}).status, 0);
}

}  // namespace
}  // namespace kolvane::tools::testing

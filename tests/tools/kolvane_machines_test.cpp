// `kolvane machines` end to end: the machine definitions of a real settings file in
// a temporary home, changed through the built binary and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>

#include "cli_runner.h"
#include "machines/settings_database.h"
#include "platform/file_path.h"

namespace kolvane::tools::testing {
namespace {

class KolvaneMachines : public ::testing::Test {
 protected:
  RunResult Run(std::vector<std::string> args, int timeoutSeconds = 120) {
    args.insert(args.begin(), "machines");
    args.push_back("--home");
    args.push_back(home_.path());
    return RunKolvane(args, home_.path(), {}, timeoutSeconds);
  }
  // Changes the settings file as another program would, through a database of its own.
  void ChangeSettings(const std::function<void(machines::SettingsDatabase&)>& change) {
    machines::SettingsDatabase db{machines::HostDirectory::Fixed(home_.path())};
    ASSERT_EQ(db.OpenKey(machines::kSettingsKey), 0);
    change(db);
    ASSERT_EQ(db.Save(), 0);
  }
  std::string SettingsFile() { return Native(home_ / "CncMachineData/CncSettings.dat"); }

  TempDir home_;
};

TEST_F(KolvaneMachines, ListsTheTestMachineOfANewSettingsFile) {
  RunResult r = Run({"list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "ID  NAME  CONTROLLER  INTERFACE  UNITS  COMPLETE\n"
            "1   Test  0           8          inch   yes\n"
            "(" + SettingsFile() + ")\n");
}

// A home named outside ASCII (é, and Š and € where the ANSI code page 1252 and
// Latin-1 differ) is made on first use and used: its settings file lands in that very
// directory, and the next run reads it back.
TEST_F(KolvaneMachines, AHomeNamedOutsideAsciiIsMadeAndUsed) {
  namespace fs = std::filesystem;
  const std::u8string name = u8"home-\u00e9\u0160\u20ac";
  const fs::path home = fs::path(home_.path()) / fs::path(name);
  if (platform::FsPath(platform::NarrowPath(home)) != home)
    GTEST_SKIP() << "the narrow encoding of this system cannot name the home";
  const std::string homeArgument = home_.path() + "/" + std::string(name.begin(), name.end());  // UTF-8, as typed
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first use" : "second run");
    RunResult r = RunKolvane({"machines", "list", "--home", homeArgument}, home_.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('(')),
              "ID  NAME  CONTROLLER  INTERFACE  UNITS  COMPLETE\n"
              "1   Test  0           8          inch   yes\n");
    EXPECT_EQ(r.err.find("created") != std::string::npos, run == 0) << r.err;
  }
  EXPECT_TRUE(fs::is_regular_file(home / "CncMachineData" / "CncSettings.dat"));
  std::vector<fs::path> made;
  for (const auto& entry : fs::directory_iterator(home_.path())) made.push_back(entry.path().filename());
  EXPECT_EQ(made, std::vector<fs::path>{fs::path(name)}) << "no other directory, under a misread name";
}

TEST_F(KolvaneMachines, AddSetAndRemoveAreSavedAndReadBack) {
  // The id may follow the settings: each --set takes one value.
  ASSERT_EQ(Run({"add", "--set", "ControllerType=7", "--set", "Units=1", "7", "--name", "Mill 7"}).status, 0);
  ASSERT_EQ(Run({"add", "9", "--from", "7", "--name", "Copy"}).status, 0);
  RunResult set = Run({"set", "9", "EnableProbeString", "M19\\r\\nG65P9832\\r\\n"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "machine 9: EnableProbeString = \"M19\\r\\nG65P9832\\r\\n\"\n");
  ASSERT_EQ(Run({"set", "9", "MaxWLimit", "359.5"}).status, 0);

  RunResult show = Run({"show", "9", "--json"});
  ASSERT_EQ(show.status, 0) << show.err;
  EXPECT_NE(show.out.find("\"MachineName\": \"Copy\""), std::string::npos);
  EXPECT_NE(show.out.find("\"EnableProbeString\": \"M19\\r\\nG65P9832\\r\\n\""), std::string::npos);
  EXPECT_NE(show.out.find("\"ControllerType\": 7,"), std::string::npos) << "copied from machine 7";
  EXPECT_NE(show.out.find("\"MaxWLimit\": 359.5,"), std::string::npos);

  // Removing the first machine moves the others down a slot.
  ASSERT_EQ(Run({"remove", "1"}).status, 0);
  EXPECT_EQ(Run({"list"}).out,
            "ID  NAME    CONTROLLER  INTERFACE  UNITS  COMPLETE\n"
            "7   Mill 7  7           8          mm     yes\n"
            "9   Copy    7           8          mm     yes\n"
            "(" + SettingsFile() + ")\n");
}

TEST_F(KolvaneMachines, ShowPrintsEveryFieldByItsSettingsKeyName) {
  RunResult r = Run({"show", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("MachineName               \"Test\"\n"
                                "ConnectionText            \"\"\n"))
      << r.out.substr(0, 200);
  EXPECT_NE(r.out.find("\nLoadProbeString           \"M06T1\\r\\n\"\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nAllowCircular             0\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nUnitsExpected             0.039370\n"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with("\nRotabTable2Increment      1.000000\n"));
}

TEST_F(KolvaneMachines, RefusedChangesLeaveTheFileAsItWas) {
  ASSERT_EQ(Run({"list"}).status, 0);
  const std::string before = ReadFile(SettingsFile());
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"set", "1", "Units", "abc"}, 6, "kolvane: Units takes an integer; \"abc\" is not one (nothing was changed)\n"},
      {{"set", "1", "Units", "1.5"}, 6, "kolvane: Units takes an integer; \"1.5\" is not one (nothing was changed)\n"},
      {{"set", "1", "VariablesBase", "4294967296"}, 6,
       "kolvane: VariablesBase takes a 32-bit integer; 4294967296 is out of range (nothing was changed)\n"},
      {{"set", "1", "MaxXLimit", "ten"}, 6, "kolvane: MaxXLimit takes a number; \"ten\" is not one (nothing was changed)\n"},
      {{"set", "1", "MachineName", std::string(256, 'x')}, 6,
       "kolvane: MachineName takes at most 255 characters; the value has 256 (nothing was changed)\n"},
      {{"set", "1", "units", "1"}, 6,
       "kolvane: \"units\" is not a machine field; did you mean Units? 'kolvane machines show ID' lists the fields\n"},
      {{"set", "1", "Nope", "1"}, 6,
       "kolvane: \"Nope\" is not a machine field; 'kolvane machines show ID' lists the fields\n"},
      {{"set", "1"}, 2,
       "kolvane: machines set 1: the field and its value are missing (kolvane machines set ID FIELD VALUE)\n"},
      {{"set", "1", "MoveString"}, 2,
       "kolvane: machines set 1 MoveString: the value is missing (kolvane machines set ID FIELD VALUE; '' is an "
       "empty text)\n"},
      {{"add", "2", "--set", "Units"}, 2, "kolvane: --set takes FIELD=VALUE; \"Units\" has no =VALUE\n"},
      {{"add", "2", "--set", "=1"}, 2, "kolvane: --set takes FIELD=VALUE; \"=1\" has no field\n"},
      {{"set", "4", "Units", "1"}, 4, "kolvane: no machine with id 4 in SETTINGS (ids there: 1)\n"},
      {{"add", "1"}, 11, "kolvane: a machine with id 1 is already in SETTINGS\n"},
      {{"add", "2", "--set", "Units=x"}, 6, "kolvane: Units takes an integer; \"x\" is not one (nothing was changed)\n"},
      {{"add", "2", "--name", std::string(256, 'x')}, 6,
       "kolvane: --name: MachineName takes at most 255 characters; the value has 256 (nothing was changed)\n"},
      {{"remove", "3"}, 4, "kolvane: no machine with id 3 in SETTINGS (ids there: 1)\n"},
      {{"set", "abc", "Units", "1"}, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    RunResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    std::string expected = c.err;
    if (size_t at = expected.find("SETTINGS"); at != std::string::npos) expected.replace(at, 8, SettingsFile());
    if (!expected.empty()) {
      EXPECT_EQ(r.err, expected);
    }
    EXPECT_EQ(ReadFile(SettingsFile()), before);
  }
}

// A machine whose record was cut short: show says so, set refuses to save over the
// damage (the missing settings would be saved as the defaults that stand in for
// them) and changes it only when asked with --fill-missing.
TEST_F(KolvaneMachines, AMachineWithMissingSettingsIsChangedOnlyWhenAsked) {
  ASSERT_EQ(Run({"list"}).status, 0);
  ChangeSettings([](machines::SettingsDatabase& db) {
    ASSERT_EQ(db.SetText(u"MachineName_2", u"Cut short"), 0);
    ASSERT_EQ(db.SetNumber(u"MachineID_2", 5), 0);
    ASSERT_EQ(db.SetNumber(u"NumberMachines", 2), 0);
  });
  const std::string damaged = ReadFile(SettingsFile());
  RunResult show = Run({"show", "5"});
  EXPECT_EQ(show.status, 0) << show.err;
  EXPECT_EQ(show.err, "kolvane: some settings of machine 5 are missing; defaults shown\n");

  RunResult refused = Run({"set", "5", "Units", "1"});
  EXPECT_EQ(refused.status, 12);
  EXPECT_EQ(refused.err, "kolvane: some settings of machine 5 are missing in " + SettingsFile() +
                             "; nothing was changed ('kolvane machines show 5' shows it; --fill-missing saves the "
                             "change with the missing settings as their defaults)\n");
  EXPECT_EQ(ReadFile(SettingsFile()), damaged);
  EXPECT_NE(Run({"list"}).out.find("5   Cut short  0           0          inch   no (settings missing)\n"),
            std::string::npos);

  RunResult proposals = Run({"defaults", "5"});
  EXPECT_EQ(proposals.status, 12);
  EXPECT_EQ(proposals.err, refused.err);
  EXPECT_EQ(ReadFile(SettingsFile()), damaged);
  EXPECT_EQ(Run({"defaults", "5", "--dry-run"}).status, 0) << "a dry run changes nothing";

  RunResult filled = Run({"set", "5", "Units", "1", "--fill-missing"});
  EXPECT_EQ(filled.status, 0) << filled.err;
  EXPECT_EQ(filled.out, "machine 5: Units = 1\n");
  EXPECT_EQ(filled.err, "kolvane: machine 5 lacked some settings; they were saved with their defaults\n");
  EXPECT_NE(Run({"list"}).out.find("5   Cut short  0           0          mm     yes\n"), std::string::npos);
  // A complete machine needs no option.
  EXPECT_EQ(Run({"set", "1", "Units", "1", "--fill-missing"}).err, "");
}

// A damaged count: "NumberMachines" says 2147483647 while the file holds one machine.
// Every command walks only the machines the file holds, so each answers at once.
TEST_F(KolvaneMachines, AHugeMachineCountIsAnsweredAtOnce) {
  ASSERT_EQ(Run({"list"}).status, 0);
  ChangeSettings([](machines::SettingsDatabase& db) {
    ASSERT_EQ(db.SetNumber(u"NumberMachines", std::numeric_limits<int32_t>::max()), 0);
  });
  constexpr int kLimit = 30;
  const std::string header = "ID  NAME  CONTROLLER  INTERFACE  UNITS  COMPLETE\n";
  RunResult list = Run({"list"}, kLimit);
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, header + "1   Test  0           8          inch   yes\n(" + SettingsFile() + ")\n");

  RunResult program = RunKolvane({"program", ExamplePlan("bore.json"), "--machine", "7", "--home", home_.path()},
                                 home_.path(), {}, kLimit);
  EXPECT_EQ(program.status, 4);
  EXPECT_NE(program.err.find("(ids there: 1)"), std::string::npos) << program.err;

  RunResult add = Run({"add", "2", "--name", "Two"}, kLimit);
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(Run({"set", "2", "Units", "1"}, kLimit).status, 0);
  EXPECT_EQ(Run({"show", "2"}, kLimit).status, 0);
  EXPECT_EQ(Run({"remove", "1"}, kLimit).status, 0);
  list = Run({"list"}, kLimit);
  EXPECT_EQ(list.out, "ID  NAME  CONTROLLER  INTERFACE  UNITS  COMPLETE\n"
                      "2   Two   0           8          mm     yes\n(" + SettingsFile() + ")\n");
}

TEST_F(KolvaneMachines, TheListCutsALongNameAndMarksASlotWithoutAnId) {
  const std::string longName(255, 'n');
  ASSERT_EQ(Run({"add", "2", "--name", longName}).status, 0);
  // Slot 3 holds a machine's name, but no MachineID.
  ChangeSettings([](machines::SettingsDatabase& db) {
    ASSERT_EQ(db.SetText(u"MachineName_3", u"No id"), 0);
    ASSERT_EQ(db.SetNumber(u"NumberMachines", 3), 0);
  });
  RunResult list = Run({"list"});
  EXPECT_EQ(list.status, 0) << list.err;
  const std::string cut = std::string(29, 'n') + "\u2026";  // 30 characters on the screen
  EXPECT_EQ(list.out,
            "ID  NAME                            CONTROLLER  INTERFACE  UNITS  COMPLETE\n"
            "1   Test                            0           8          inch   yes\n"
            "2   " + cut + "  0           8          inch   yes\n"
            "-   No id                           0           0          inch   no (settings missing)\n"
            "(" + SettingsFile() + ")\n");
  RunResult show = Run({"show", "2", "--json"});
  EXPECT_NE(show.out.find("\"MachineName\": \"" + longName + "\""), std::string::npos) << "show keeps it whole";
  RunResult unknown = Run({"show", "5"});
  EXPECT_EQ(unknown.status, 4);
  EXPECT_EQ(unknown.err, "kolvane: no machine with id 5 in " + SettingsFile() +
                             " (ids there: 1, 2; slot 3 has no MachineID)\n");
}

}  // namespace
}  // namespace kolvane::tools::testing

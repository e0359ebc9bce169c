// `kolvane machines` end to end: the machine definitions of a real settings file in
// a temporary home, changed through the built binary and read back.
#include <gtest/gtest.h>

#include "cli_runner.h"

namespace kolvane::tools::testing {
namespace {

class KolvaneMachines : public ::testing::Test {
 protected:
  RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), "machines");
    args.push_back("--home");
    args.push_back(home_.path());
    return RunKolvane(args, home_.path());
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
      {{"set", "4", "Units", "1"}, 4, "kolvane: no machine with id 4 in SETTINGS (ids there: 1)\n"},
      {{"add", "1"}, 6, "kolvane: a machine with id 1 is already in SETTINGS\n"},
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
    if (c.status != 2) {
      EXPECT_EQ(r.err, expected);
    }
    EXPECT_EQ(ReadFile(SettingsFile()), before);
  }
}

}  // namespace
}  // namespace kolvane::tools::testing

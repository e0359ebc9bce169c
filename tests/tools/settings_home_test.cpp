// Where the tool finds the settings: --home, KOLVANE_HOME, the host installation,
// the per-user data directory; and the same rule through the built binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "cli_runner.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/session.h"

namespace kolvane::tools {
namespace {

TEST(SettingsHome, TheFirstPlaceGivenWins) {
  const struct {
    std::string cli;
    std::map<std::string, std::string> env;
    std::string host;
    std::string directory;
    std::string source;
  } cases[] = {
      {"/opt/h", {{"KOLVANE_HOME", "/k"}, {"HOME", "/u"}}, "/host", "/opt/h", "--home"},
      {"", {{"KOLVANE_HOME", "/k"}, {"HOME", "/u"}}, "/host", "/k", "KOLVANE_HOME"},
      {"", {{"KOLVANE_HOME", ""}, {"HOME", "/u"}}, "/host", "/host", "host installation"},
      {"", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/u"}}, "", "/x/kolvane", "per-user data directory"},
      {"", {{"XDG_DATA_HOME", "relative"}, {"HOME", "/u"}}, "", "/u/.local/share/kolvane", "per-user data directory"},
      {"", {{"HOME", "/u"}}, "", "/u/.local/share/kolvane", "per-user data directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    SettingsHome home = ResolveSettingsHome(
        c.cli,
        [&](const char* name) -> std::optional<std::string> {
          auto it = c.env.find(name);
          if (it == c.env.end() || it->second.empty()) return std::nullopt;
          return it->second;
        },
        [&] { return c.host; });
    // Windows joins with its own separator.
    EXPECT_EQ(std::filesystem::path(home.directory).make_preferred(), std::filesystem::path(c.directory).make_preferred());
    EXPECT_EQ(home.source, c.source);
  }
  EXPECT_THROW(ResolveSettingsHome("", [](const char*) -> std::optional<std::string> { return std::nullopt; }, [] { return ""; }), Failure);
}

TEST(SettingsHome, TheBinaryUsesKolvaneHomeThenThePerUserDirectory) {
  testing::TempDir root;
  testing::RunResult env = testing::RunKolvane({"machines", "list"}, root.path(), {"KOLVANE_HOME=" + (root / "k")});
  EXPECT_EQ(env.status, 0) << env.err;
  EXPECT_TRUE(std::filesystem::exists(root / "k/CncMachineData/CncSettings.dat"));

  testing::RunResult user = testing::RunKolvane({"machines", "list"}, root.path(), {"HOME=" + (root / "u")});
  EXPECT_EQ(user.status, 0) << user.err;
  EXPECT_TRUE(std::filesystem::exists(root / "u/.local/share/kolvane/CncMachineData/CncSettings.dat"));
  EXPECT_NE(user.out.find("1   Test"), std::string::npos) << user.out;
}

}  // namespace
}  // namespace kolvane::tools

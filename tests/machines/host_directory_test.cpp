// Finding the host's installation directory.
#include "machines/host_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/host_process.h"
#include "settings_test_support.h"
#include "tests/support/child_process.h"

namespace kolvane::machines {
namespace {

namespace fs = std::filesystem;

using testing::TempDirectory;
using testing::WriteFile;

TEST(HostDirectoryTest, RemoteFileNamesTheDirectoryAndNoProcessIsSearched) {
  struct Case {
    std::string contents;
    std::optional<std::string> directory;
  } cases[] = {
      {"D:\\Host  extra\r\nsecond line\r\n", "D:\\Host"},
      {"   /srv/host\n", "/srv/host"},
      {"\n/srv/host\n", std::nullopt},  // only the first line counts
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    TempDirectory dir;
    WriteFile(dir / "CNC_REMOTE.TXT", c.contents);
    int searches = 0;
    HostDirectory host = HostDirectory::Search(dir.path(), [&](std::string_view) {
      ++searches;
      return std::string("/opt/merlox/MERLOX.EXE");
    });
    EXPECT_EQ(host.isRemote(), c.directory.has_value());
    EXPECT_EQ(host.Find(), c.directory.value_or("/opt/merlox"));
    EXPECT_EQ(searches, c.directory ? 0 : 1);
  }
}

TEST(HostDirectoryTest, DirectoryIsCutFromTheExecutablesNameKeepingItsCase) {
  struct Case {
    std::string path;
    std::string directory;
  } cases[] = {
      {"/opt/Host Dir/MERLOX.EXE", "/opt/Host Dir"},
      {"/opt/MixedCase/Merlox.exe", "/opt/MixedCase"},
      {"/opt/trailing  //merlox.EXE", "/opt/trailing"},
      {"/usr/bin/other", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectoryOfExecutable(c.path, kHostExecutableName), c.directory) << c.path;
}

// A real process whose executable is called "merlox.exe" is found among the running
// processes.
TEST(HostDirectoryTest, RunningHostProcessIsFound) {
  TempDirectory dir;
  const std::string hostDirectory = dir / "Host Install";
  fs::create_directories(hostDirectory);
  const std::string executable = (fs::path(hostDirectory) / "merlox.exe").string();
  fs::copy_file(KOLVANE_TEST_SLEEPER, executable);
  std::string found, directory;
  {
    test_support::ChildProcess host(executable, {"30"});
    ASSERT_TRUE(host.started());
    for (int i = 0; i < 200 && found.empty(); ++i) {  // until the program has started
      found = platform::FindRunningExecutable("MERLOX.EXE");
      if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    directory = HostDirectory::Search(dir.path()).Find();
  }  // the program is ended here
  EXPECT_EQ(fs::path(found), fs::canonical(executable));
  EXPECT_EQ(fs::path(directory), fs::canonical(hostDirectory));
  EXPECT_EQ(platform::FindRunningExecutable("NO-SUCH-HOST.EXE"), "");
}

}  // namespace
}  // namespace kolvane::machines

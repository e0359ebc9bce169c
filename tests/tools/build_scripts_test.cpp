// The build scripts on a fresh machine: tools/test.sh run with stand-ins for the
// package tools and the build tools first in PATH, so that what it would install
// and run is recorded instead of done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "cli_runner.h"

namespace kolvane::tools::testing {
namespace {

#ifndef _WIN32

// What the test command installs: the build's packages and what only the tests
// need (Chromium, which loads the dry run's page; lintian and man, which check the
// Debian packages and the manual page; xmllint, which validates QIF).
constexpr const char* kPackages =
    "cmake ninja-build g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev tcl8.6 tcl8.6-dev "
    "nlohmann-json3-dev libcli11-dev dpkg-dev file libxml2-dev chromium lintian man-db groff-base libxml2-utils";

class FreshMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nothing is installed; every other tool writes its command line to the log.
    Stub("dpkg-query", "exit 1\n");
    Stub("id", "if [ \"$1\" = -u ]; then echo \"$FAKE_UID\"; else exec /usr/bin/id \"$@\"; fi\n");
    for (const char* tool : {"apt-get", "cmake", "ctest"}) Stub(tool, std::string("echo \"") + tool + " $*\" >>\"$RUN_LOG\"\n");
  }

  void Stub(const std::string& name, const std::string& body) {
    WriteFile(bin_ / name, "#!/bin/sh\n" + body);
    std::filesystem::permissions(bin_ / name, std::filesystem::perms::owner_all);
  }

  RunResult RunTestScript(const std::string& uid) {
    const std::string command = "cd '" + std::string(KOLVANE_SOURCE_DIR) + "' && PATH='" + bin_.path() + "':\"$PATH\" FAKE_UID=" +
                                uid + " RUN_LOG='" + (dir_ / "log") + "' KOLVANE_BUILD_DIR='" + (dir_ / "build") +
                                "' bash tools/test.sh >'" + (dir_ / "out") + "' 2>'" + (dir_ / "err") + "'";
    const int raw = std::system(command.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadFile(dir_ / "out");
    result.err = ReadFile(dir_ / "err");
    return result;
  }

  std::string Log() { return ReadFile(dir_ / "log"); }

  TempDir bin_, dir_;
};

TEST_F(FreshMachine, TheTestCommandNamesTheMissingPackagesBeforeConfiguring) {
  RunResult r = RunTestScript("1000");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string("Kolvane needs these Debian packages: ") + kPackages +
                       "\nInstall them with: sudo apt-get install " + kPackages + "\n");
  EXPECT_EQ(Log(), "") << "nothing is configured or built without the packages";
}

TEST_F(FreshMachine, TheTestCommandInstallsThePackagesAsRootThenBuildsAndTests) {
  RunResult r = RunTestScript("0");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string log = Log();
  const std::string install = std::string("apt-get update -qq\napt-get install -y -qq --no-install-recommends ") +
                              kPackages + "\ncmake -S . -B " + (dir_ / "build");
  EXPECT_TRUE(log.starts_with(install)) << log;
  EXPECT_NE(log.find("\ncmake --build " + (dir_ / "build") + " --parallel\nctest --test-dir " + (dir_ / "build")),
            std::string::npos)
      << log;
}

#endif

}  // namespace
}  // namespace kolvane::tools::testing

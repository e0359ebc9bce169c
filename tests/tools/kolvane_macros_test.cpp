// `kolvane macros` end to end: real header and template scripts in a temporary
// scripts directory, run by the real Tcl interpreter through the built binary.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_runner.h"
#include "tests/scripting/tcl_test_support.h"

namespace kolvane::tools::testing {
namespace {

class KolvaneMacros : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scripts directory doubles as the Tcl library directory; these scripts
    // need nothing from it, so its init.tcl is empty.
    WriteFile(scripts_ / "Fanuc/init.tcl", "# nothing needed\n");
    WriteFile(scripts_ / "Fanuc/KestrowFanucHeader.tcl", "set TITLE \"(PROBING MACROS FOR $MACHINENAME)\"\n");
  }
  RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), "macros");
    args.insert(args.end(), {"--scripts", scripts_.path(), "--home", home_.path()});
    return RunKolvane(args, home_.path());
  }

  TempDir home_, scripts_, out_;
};

TEST_F(KolvaneMacros, TheScriptsGetTheMachinesStringsAndTheToolReportsTheirFile) {
  KOLVANE_NEEDS_TCL();
  WriteFile(scripts_ / "Fanuc/KestrowFanuc.tcl",
            "set f [open $FILENAME w]\n"
            "fconfigure $f -translation binary\n"
            "puts -nonewline $f \"$TITLE\\n\"\n"
            "puts -nonewline $f \"O$MACROBASE PERSVAR $PERSVAR ID $MACHINEID VARS $MVARSBASE\\n\"\n"
            "puts -nonewline $f \"$LOADPROBE$ENABLEPROBE$DISABLEPROBE\"\n"
            "close $f\n");
  RunResult r = Run({"--machine", "1", "--out", out_.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote " + Native(out_ / "Fanuc/KestrowFanuc.cnc") + "\n");
  EXPECT_EQ(ReadFile(out_ / "Fanuc/KestrowFanuc.cnc"),
            "(PROBING MACROS FOR Test)\n"
            "O7000 PERSVAR 600 ID 1 VARS 100\n"
            "M06T1\r\nG65P9832\r\nG65P9833\r\n");
}

TEST_F(KolvaneMacros, ScriptFailuresAreReportedAsFailures) {
  KOLVANE_NEEDS_TCL();
  // A failing header script: the library answers E_FAIL.
  WriteFile(scripts_ / "Fanuc/KestrowFanuc.tcl", "error {not reached}\n");
  WriteFile(scripts_ / "Fanuc/KestrowFanucHeader.tcl", "error {header broke}\n");
  RunResult header = Run({});
  EXPECT_EQ(header.status, 1);
  EXPECT_TRUE(header.err.find("kolvane: MakeProbingMacros failed with E_FAIL (0x80004005)\n  hint: ") != std::string::npos)
      << header.err;
  EXPECT_NE(header.err.find("header broke"), std::string::npos) << header.err;

  // A failing template script: the library answers S_OK after showing the error,
  // and nothing was written, so the tool fails.
  WriteFile(scripts_ / "Fanuc/KestrowFanucHeader.tcl", "set TITLE x\n");
  WriteFile(scripts_ / "Fanuc/KestrowFanuc.tcl", "error {template broke}\n");
  RunResult body = Run({});
  EXPECT_EQ(body.status, 1);
  EXPECT_NE(body.err.find("MakeProbingMacros answered S_OK, but the template script failed and wrote no file:"),
            std::string::npos)
      << body.err;
  EXPECT_NE(body.err.find("template broke"), std::string::npos) << body.err;
}

TEST_F(KolvaneMacros, AMissingOutputDirectoryIsAFileErrorAndNothingRuns) {
  WriteFile(scripts_ / "Fanuc/KestrowFanuc.tcl", "set f [open $FILENAME w]\nclose $f\n");
  RunResult r = Run({"--out", out_ / "missing"});
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "kolvane: the output directory " + (out_ / "missing") + " does not exist\n");
  EXPECT_FALSE(std::filesystem::exists(out_ / "missing"));
  EXPECT_FALSE(std::filesystem::exists(scripts_ / "Fanuc/KestrowFanuc.cnc")) << "the scripts did not run";
}

TEST_F(KolvaneMacros, AMissingScriptsDirectoryIsAFileError) {
  RunResult r = RunKolvane({"macros", "--scripts", home_ / "none", "--home", home_.path()}, home_.path());
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "kolvane: the scripts directory " + home_.path() + "/none does not exist\n");
}

}  // namespace
}  // namespace kolvane::tools::testing

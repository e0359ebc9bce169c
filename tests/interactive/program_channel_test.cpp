// The correction-program channel: the program texts it writes, and the calls it
// refuses without touching the file.
#include <gtest/gtest.h>

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "channel_fixture.h"
#include "interactive/interactive.h"

namespace kolvane::interactive {
namespace {

using testing::OffsetTableOwner;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A program channel on an owner that took the axes of its own record.
struct ProgramChannel {
  // The default axes place X at position 0 and C at position 5. Tests may still change the wear
  // bases in record after construction, because the channel reads them through its pointer when a
  // call is made.
  explicit ProgramChannel(std::u16string axes = u"XYZABC") {
    record.AxesMapString = std::move(axes);
    record.InterfaceType = 8;
    owner.Attach(record);
  }
  machines::MachineDefinition record;
  OffsetTableOwner owner;
  // Has to stay below record and owner: it takes their addresses, and members are destroyed in
  // reverse order, so the channel goes first.
  CInteractive channel{&record, &owner};
};

struct WorkOffsetCase {
  const char* what;
  std::u16string axes;
  std::u16string gcode;
  // Same order as the parameters of UpdateWorkOffset, rotations before translations and Z before
  // X, so the last number in each case is the X correction.
  double rz, ry, rx, dz, dy, dx;
  std::string program;
};

// Each nonzero correction becomes one line that adds to or subtracts from a variable. Its number
// is the first variable of the offset, 5221 for G54 and 5241 for G55, plus the axis position in
// the axes string. With ZXBY, X is at position 1 and gives 5222, while Z at position 0 gives 5221.
// The lines still come out in the fixed order X Y Z A B C. Numbers have four decimals and are
// padded to eight characters, and longer ones widen the field.
TEST(ProgramChannel, WorkOffsetProgramTexts) {
  const std::vector<WorkOffsetCase> cases = {
      {"translations, negative one with minus", u"XYZABC", u"G54", 0, 0, 0, -0.1, 0, 0.25,
       "O1000\r\n#5221 = #5221 +   0.2500\r\n#5223 = #5223 -   0.1000\r\nM30\r\n"},
      {"no correction: header and end only", u"XYZABC", u"G54", 0, 0, 0, 0, 0, 0, "O1000\r\nM30\r\n"},
      {"negative zero is no correction", u"XYZABC", u"G54", -0.0, -0.0, -0.0, -0.0, -0.0, -0.0,
       "O1000\r\nM30\r\n"},
      {"every axis in order X Y Z A B C", u"XYZABC", u"G55", 0.6, 0.5, 0.4, 0.3, 0.2, 0.1,
       "O1000\r\n#5241 = #5241 +   0.1000\r\n#5242 = #5242 +   0.2000\r\n#5243 = #5243 +   0.3000\r\n"
       "#5244 = #5244 +   0.4000\r\n#5245 = #5245 +   0.5000\r\n#5246 = #5246 +   0.6000\r\nM30\r\n"},
      {"rotation 9000 written, 9000.5 marked and left out", u"XYZABC", u"G54", -1.5, 9000.5, 9000.0, 0, 0, 0,
       "O1000\r\n#5224 = #5224 + 9000.0000\r\n#5226 = #5226 -   1.5000\r\nM30\r\n"},
      {"marking applies to rotations only", u"XYZABC", u"G54", 0, 0, 0, 0, 0, 9000.5,
       "O1000\r\n#5221 = #5221 + 9000.5000\r\nM30\r\n"},
      {"axes the machine lacks give no line", u"XY", u"G54", 0.3, 0.2, 0.1, 0.5, 0, 0, "O1000\r\nM30\r\n"},
      {"variables follow the axis positions", u"ZXBY", u"G54", 0, 0.7, 0, 0.5, 0.6, 0.4,
       "O1000\r\n#5222 = #5222 +   0.4000\r\n#5224 = #5224 +   0.6000\r\n#5221 = #5221 +   0.5000\r\n"
       "#5223 = #5223 +   0.7000\r\nM30\r\n"},
      {"wide values are not cut", u"XYZABC", u"G54", 0, 0, 0, 0, 0, -12345.67891,
       "O1000\r\n#5221 = #5221 - 12345.6789\r\nM30\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ProgramChannel p(c.axes);
    const auto file = dir.path() / "WO.NC";
    ASSERT_EQ(p.channel.UpdateWorkOffset(c.gcode, u"1000", file.u16string(), c.rz, c.ry, c.rx, c.dz, c.dy, c.dx),
              S_OK);
    // The owner is asked for the offset by the G-code exactly as passed, even in the cases where
    // no correction line results.
    EXPECT_EQ(p.owner.lastOffset, c.gcode);
    EXPECT_EQ(ReadFile(file), c.program);
  }
}

struct ToolOffsetCase {
  const char* what;
  std::u16string tool;
  double dd, dl;
  HRESULT result;
  std::string program;  // empty: no file
};

// The diameter correction is halved and goes to WearDiameter plus the tool number; the length
// correction is used whole and goes to WearLength plus the tool number. For tool 5, 0.02 becomes
// 0.0100 in #2605 and -0.01 stays whole in #2005. Tools 1 to 200 are accepted, and a tool text
// that doesn't start with a number after blanks is refused.
TEST(ProgramChannel, ToolOffsetProgramTexts) {
  const std::vector<ToolOffsetCase> cases = {
      {"radius from half the diameter, negative length with plus", u"5", 0.02, -0.01, S_OK,
       "O1000\r\n#2605 = #2605 +   0.0100\r\n#2005 = #2005 +  -0.0100\r\nM30\r\n"},
      {"length only", u"12", 0, 0.5, S_OK, "O1000\r\n#2012 = #2012 +   0.5000\r\nM30\r\n"},
      {"no correction", u"1", 0, 0, S_OK, "O1000\r\nM30\r\n"},
      {"tool 200 is the last", u"200", -0.2, 0, S_OK, "O1000\r\n#2800 = #2800 +  -0.1000\r\nM30\r\n"},
      {"leading blanks and trailing text as %d reads", u" 7x", 0, 1, S_OK, "O1000\r\n#2007 = #2007 +   1.0000\r\nM30\r\n"},
      {"tool 0", u"0", 0.1, 0.1, E_FAIL, ""},
      {"tool 201", u"201", 0.1, 0.1, E_FAIL, ""},
      {"negative tool", u"-3", 0.1, 0.1, E_FAIL, ""},
      {"not a number", u"T5", 0.1, 0.1, E_FAIL, ""},
      {"empty", u"", 0.1, 0.1, E_FAIL, ""},
      {"beyond 32 bits", u"99999999999", 0.1, 0.1, E_FAIL, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ProgramChannel p;
    // Set after the owner has attached, which works because the channel looks the bases up in the
    // record during the call.
    p.record.WearDiameter = 2600;
    p.record.WearLength = 2000;
    const auto file = dir.path() / "TO.NC";
    EXPECT_EQ(p.channel.UpdateToolOffset(c.tool, u"1000", file.u16string(), c.dd, c.dl), c.result);
    // A refused call must not leave even an empty file behind, so the check is for existence and
    // not for content.
    if (c.program.empty())
      EXPECT_FALSE(std::filesystem::exists(file));
    else
      EXPECT_EQ(ReadFile(file), c.program);
  }
}

TEST(ProgramChannel, ReplacesEarlierContent) {
  TempDir dir;
  ProgramChannel p;
  const auto file = dir.path() / "WO.NC";
  // The old content is far longer than the new program, so any tail left by writing over it
  // without truncating would show in the comparison.
  WriteFile(file, std::string(4096, 'x'));
  ASSERT_EQ(p.channel.UpdateWorkOffset(u"G54", u"22", file.u16string(), 0, 0, 0, 0, 0, 1), S_OK);
  EXPECT_EQ(ReadFile(file), "O22\r\n#5221 = #5221 +   1.0000\r\nM30\r\n");
}

// A line break in the program name would put blocks of the caller's choosing into
// the program the control runs, and a "%" would end the tape at the first line: the
// call fails and an earlier file stays as it was.
TEST(ProgramChannel, RefusesProgramNameWithLineBreakOrTapeEnd) {
  std::vector<std::u16string> names(std::begin(testing::kLineBreakNames), std::end(testing::kLineBreakNames));
  names.insert(names.end(), {u"\n", u"12%", u"%"});
  for (const std::u16string& name : names) {
    TempDir dir;
    ProgramChannel p;
    const auto file = dir.path() / "P.NC";
    WriteFile(file, "old");
    EXPECT_EQ(p.channel.UpdateWorkOffset(u"G54", name, file.u16string(), 0, 0, 0, 0, 0, 1), E_FAIL);
    EXPECT_EQ(p.channel.UpdateToolOffset(u"5", name, file.u16string(), 0.1, 0.1), E_FAIL);
    EXPECT_EQ(ReadFile(file), "old");
  }
}

#ifndef _WIN32
// A write that fails part-way (the file size limit stands in for a full disk)
// leaves the earlier program byte for byte and no temporary file beside it.
TEST(ProgramChannel, FailedWriteKeepsTheEarlierProgram) {
  TempDir dir;
  ProgramChannel p;
  const auto file = dir.path() / "P.NC";
  const std::string good = "O1\r\n#5221 = #5221 +   1.0000\r\nM30\r\n";
  WriteFile(file, good);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const HRESULT hr = p.channel.UpdateWorkOffset(u"G54", u"2", file.u16string(), 0, 0, 0, 0, 2, 1);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(ReadFile(file), good);
  EXPECT_EQ(testing::Files(dir.path()).size(), 1u);
}
#endif

TEST(ProgramChannel, FailuresWriteNothing) {
  TempDir dir;
  ProgramChannel p;
  // The parent directory doesn't exist. The channel has to report that the file can't be opened
  // and must not create the directory itself.
  const auto missing = dir.path() / "no-such-dir" / "P.NC";
  EXPECT_EQ(p.channel.UpdateWorkOffset(u"G54", u"1", missing.u16string(), 0, 0, 0, 0, 0, 1), E_FAIL);
  EXPECT_EQ(p.channel.UpdateToolOffset(u"5", u"1", missing.u16string(), 0.1, 0), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

  // A write that fails (a full device) is reported, not taken for success.
  if (std::filesystem::exists("/dev/full")) {
    // Opening this device succeeds and writing to it fails for lack of space. With buffered output
    // the error may not appear until the data is flushed or the file is closed, so success can't
    // be decided before then.
    EXPECT_EQ(p.channel.UpdateWorkOffset(u"G54", u"1", u"/dev/full", 0, 0, 0, 0, 0, 1), E_FAIL);
  }

  const auto file = dir.path() / "P.NC";
  // Without an owner there is nobody to give the first variable of the offset, so the call fails
  // before a file is made.
  CInteractive orphan(&p.record, nullptr);
  EXPECT_EQ(orphan.UpdateWorkOffset(u"G54", u"1", file.u16string(), 0, 0, 0, 0, 0, 1), E_FAIL);
  // A missing record is reported as E_POINTER, unlike the missing owner above, which gives E_FAIL.
  CInteractive noRecord(nullptr, &p.owner);
  EXPECT_EQ(noRecord.UpdateToolOffset(u"5", u"1", file.u16string(), 0.1, 0), E_POINTER);
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A host path holding a lone surrogate is written under U+FFFD in its place; the
// call must not throw through the interface.
TEST(ProgramChannel, PathWithLoneSurrogateDoesNotThrow) {
  TempDir dir;
  ProgramChannel p;
  std::u16string file = (dir.path() / "P.NC").u16string();
  // The last three characters are ".NC", so the surrogate lands between P and the extension.
  // 0xDC00 is the second half of a pair and has no first half before it.
  file.insert(file.size() - 3, 1, char16_t(0xDC00));
  EXPECT_EQ(p.channel.UpdateWorkOffset(u"G54", u"1", file, 0, 0, 0, 0, 0, 1), S_OK);
  // Exactly one U+FFFD stands for the one bad code unit, and the rest of the path is unchanged.
  EXPECT_EQ(ReadFile(dir.path() / u"P\uFFFD.NC"), "O1\r\n#5221 = #5221 +   1.0000\r\nM30\r\n");
}

// A NaN or infinite correction, or one of more digits before the point than a
// number field takes (15), refuses the whole program: an earlier file stays as it
// was, and no file is made where there was none.
TEST(ProgramChannel, RefusesCorrectionsThatAreNoNumberOrDoNotFitTheirField) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Several work offset cases also carry a valid X correction of 1, whose line comes first in the
  // program. A channel that wrote lines as it went would leave that part behind, so all values
  // have to be checked before the file is opened. The diameter is judged after halving: 2e15
  // becomes 1e15, which has 16 digits. An infinite rx is refused and not skipped like 9000.5.
  const std::vector<std::pair<const char*, std::function<HRESULT(CInteractive&, const std::u16string&)>>> calls = {
      {"dx NaN", [=](CInteractive& c, const std::u16string& f) { return c.UpdateWorkOffset(u"G54", u"1", f, 0, 0, 0, 0, 0, nan); }},
      {"dz -inf", [=](CInteractive& c, const std::u16string& f) { return c.UpdateWorkOffset(u"G54", u"1", f, 0, 0, 0, -inf, 0, 1); }},
      {"rz NaN", [=](CInteractive& c, const std::u16string& f) { return c.UpdateWorkOffset(u"G54", u"1", f, nan, 0, 0, 0, 0, 1); }},
      {"rx inf (not a marked rotation)",
       [=](CInteractive& c, const std::u16string& f) { return c.UpdateWorkOffset(u"G54", u"1", f, 0, 0, inf, 0, 0, 1); }},
      {"dy 1e300", [](CInteractive& c, const std::u16string& f) { return c.UpdateWorkOffset(u"G54", u"1", f, 0, 0, 0, 0, 1e300, 1); }},
      {"dx 16 digits", [](CInteractive& c, const std::u16string& f) { return c.UpdateWorkOffset(u"G54", u"1", f, 0, 0, 0, 0, 0, 1e15); }},
      {"dd NaN", [=](CInteractive& c, const std::u16string& f) { return c.UpdateToolOffset(u"5", u"1", f, nan, 0.1); }},
      {"dl inf", [=](CInteractive& c, const std::u16string& f) { return c.UpdateToolOffset(u"5", u"1", f, 0.1, inf); }},
      {"dd 16 digits once halved", [](CInteractive& c, const std::u16string& f) { return c.UpdateToolOffset(u"5", u"1", f, 2e15, 0); }},
      {"dl -1e300", [](CInteractive& c, const std::u16string& f) { return c.UpdateToolOffset(u"5", u"1", f, 0, -1e300); }},
  };
  for (const auto& [what, call] : calls) {
    SCOPED_TRACE(what);
    TempDir dir;
    ProgramChannel p;
    p.record.WearDiameter = 2600;
    p.record.WearLength = 2000;
    const auto file = dir.path() / "P.NC";
    // Each call runs twice, first with no file present and then over an existing one, since
    // creating a file and destroying one are separate failures.
    EXPECT_EQ(call(p.channel, file.u16string()), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(file));
    WriteFile(file, "old");
    EXPECT_EQ(call(p.channel, file.u16string()), E_FAIL);
    EXPECT_EQ(ReadFile(file), "old");
  }
  // Fifteen digits before the point still fit.
  TempDir dir;
  ProgramChannel p;
  p.record.WearLength = 2000;
  const auto file = dir.path() / "P.NC";
  // The minus sign doesn't count towards the fifteen digits. The value is below 2 to the power 53,
  // so a double holds it exactly and the expected text has no rounding in it.
  ASSERT_EQ(p.channel.UpdateToolOffset(u"5", u"1", file.u16string(), 0, -999999999999999.0), S_OK);
  EXPECT_EQ(ReadFile(file), "O1\r\n#2005 = #2005 + -999999999999999.0000\r\nM30\r\n");
}

// An owner whose work offset starts at the given variable.
struct FirstVariableOwner : OffsetTableOwner {
  explicit FirstVariableOwner(int32_t first) : first(first) {}
  // Returns the same number for any offset name, which lets a test place the axes right at the end
  // of the 32-bit range.
  int32_t FirstOffsetVariable(std::u16string_view) override { return first; }
  int32_t first;
};

// A variable number beyond the 32-bit numbers (a table or offset near the end of
// them plus the tool or axis) refuses the whole program: no file, an earlier one
// stays as it was. The last number itself is still written.
TEST(ProgramChannel, VariablesBeyondTheNumbersWriteNothing) {
  TempDir dir;
  const auto file = dir.path() / "P.NC";
  ProgramChannel p;
  // Tool 5 lands exactly on INT32_MAX and tool 6 would be one past it.
  p.record.WearDiameter = INT32_MAX - 5;
  p.record.WearLength = INT32_MAX;
  // WearLength plus 5 would overflow as well, but the length correction is zero and gives no line,
  // so its variable doesn't cause a refusal.
  EXPECT_EQ(p.channel.UpdateToolOffset(u"5", u"1", file.u16string(), 0.02, 0), S_OK);
  EXPECT_EQ(ReadFile(file), "O1\r\n#2147483647 = #2147483647 +   0.0100\r\nM30\r\n");
  WriteFile(file, "old");
  EXPECT_EQ(p.channel.UpdateToolOffset(u"6", u"1", file.u16string(), 0.02, 0), E_FAIL);
  // Here the length table is the one that overflows, already at tool 1, since its base is
  // INT32_MAX itself.
  EXPECT_EQ(p.channel.UpdateToolOffset(u"1", u"1", file.u16string(), 0, 0.5), E_FAIL);
  EXPECT_EQ(ReadFile(file), "old");

  FirstVariableOwner owner(INT32_MAX);
  owner.Attach(p.record);
  CInteractive channel(&p.record, &owner);
  EXPECT_EQ(channel.UpdateWorkOffset(u"G54", u"1", file.u16string(), 0, 0, 0, 0, 0, 0.5), S_OK);  // X: the first
  EXPECT_EQ(ReadFile(file), "O1\r\n#2147483647 = #2147483647 +   0.5000\r\nM30\r\n");
  WriteFile(file, "old");
  // X alone would be valid, as the call above shows. The Y variable refuses the program as a
  // whole, so the X line must not reach the file either.
  EXPECT_EQ(channel.UpdateWorkOffset(u"G54", u"1", file.u16string(), 0, 0, 0, 0, 0.5, 0.5), E_FAIL);  // Y: one past
  EXPECT_EQ(ReadFile(file), "old");
  // Removing the file first lets the last call show that a refusal creates nothing, where the call
  // before it showed that a refusal overwrites nothing.
  std::filesystem::remove(file);
  EXPECT_EQ(channel.UpdateWorkOffset(u"G54", u"1", file.u16string(), 0.5, 0, 0, 0, 0, 0), E_FAIL);  // C
  EXPECT_FALSE(std::filesystem::exists(file));
}

// The base channel only writes programs, so both variable calls fail, and a failed read leaves the
// caller's value unchanged.
TEST(ProgramChannel, CannotReadOrWriteVariables) {
  ProgramChannel p;
  double value = 4.5;
  EXPECT_EQ(p.channel.ReadCncVar(1, &value), E_FAIL);
  EXPECT_EQ(value, 4.5);
  EXPECT_EQ(p.channel.WriteCncVar(1, 2.0), E_FAIL);
}

}  // namespace
}  // namespace kolvane::interactive

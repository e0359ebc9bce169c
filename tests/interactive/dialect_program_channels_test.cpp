// The three channels that write correction programs in their dialect's language
// (Acramatic 950, Acramatic 2100, Tosnuc 888): the exact bytes of each program, and
// the calls they refuse, which leave an existing file byte for byte as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "channel_fixture.h"
#include "interactive/interactive_acramatic2100.h"
#include "interactive/interactive_acramatic950.h"
#include "interactive/interactive_tosnuc888.h"

namespace kolvane::interactive {
namespace {

using testing::OffsetTableOwner;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A channel of class C on its own record (millimetre unless changed).
template <class C>
struct Channel {
  Channel() { record.Units = 1; }
  machines::MachineDefinition record;
  OffsetTableOwner controller;
  C channel{&record, &controller};
};

struct WorkCase {
  const char* what;
  std::u16string gcode;
  double rz, ry, rx, dz, dy, dx;
  std::string program;
};

struct ToolCase {
  const char* what;
  std::u16string tool;
  double dd, dl;
  std::string program;
};

template <class C>
void ExpectWorkPrograms(const std::vector<WorkCase>& cases, int32_t units = 1) {
  for (const WorkCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Channel<C> p;
    p.record.Units = units;
    const auto file = dir.path() / "WO.NC";
    ASSERT_EQ(p.channel.UpdateWorkOffset(c.gcode, u"P", file.u16string(), c.rz, c.ry, c.rx, c.dz, c.dy, c.dx), S_OK);
    EXPECT_EQ(ReadFile(file), c.program);
  }
}

template <class C>
void ExpectToolPrograms(const std::vector<ToolCase>& cases, int32_t units = 1) {
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Channel<C> p;
    p.record.Units = units;
    const auto file = dir.path() / "TO.NC";
    ASSERT_EQ(p.channel.UpdateToolOffset(c.tool, u"P", file.u16string(), c.dd, c.dl), S_OK);
    EXPECT_EQ(ReadFile(file), c.program);
  }
}

TEST(Acramatic950Channel, WorkOffsetPrograms) {
  const std::string head = "(PGM,\"P workoffset\")\r\n:G90\r\n";
  ExpectWorkPrograms<CInteractiveAcramatic950>({
      {"program offset, X only", u"d2", 0, 0, 0, 0, 0, 0.25,
       head + "G10=[T1]V([POF,2,X]+0.25000)\r\nG10=[POF,2,X]V[T1]\r\nM2\r\n"},
      {"fixture offset, Y and Z: computing lines first, then storing lines", u"H3", 0, 0, 0, -0.25, 0.5, 0,
       head + "G10=[T2]V([FOF,3,Y]+0.50000)\r\nG10=[T3]V([FOF,3,Z]+-0.25000)\r\nG10=[FOF,3,Y]V[T2]\r\n"
              "G10=[FOF,3,Z]V[T3]\r\nM2\r\n"},
      {"all three axes", u"D12", 0, 0, 0, 3, 2, 1,
       head + "G10=[T1]V([POF,12,X]+1.00000)\r\nG10=[T2]V([POF,12,Y]+2.00000)\r\nG10=[T3]V([POF,12,Z]+3.00000)\r\n"
              "G10=[POF,12,X]V[T1]\r\nG10=[POF,12,Y]V[T2]\r\nG10=[POF,12,Z]V[T3]\r\nM2\r\n"},
      {"rotations are ignored", u"H1", 0.5, 0.5, 0.5, 0, 0, 0, head + "M2\r\n"},
      {"a D anywhere wins over an H", u"H5D7", 0, 0, 0, 0, 0, -1, head +
       "G10=[T1]V([POF,7,X]+-1.00000)\r\nG10=[POF,7,X]V[T1]\r\nM2\r\n"},
      {"blanks before the number", u"D 4", 0, 0, 0, 0, 0, 0.1,
       head + "G10=[T1]V([POF,4,X]+0.10000)\r\nG10=[POF,4,X]V[T1]\r\nM2\r\n"},
  });
}

TEST(Acramatic950Channel, ToolOffsetPrograms) {
  const std::string head = "(PGM,\"P tooloffset\")\r\n:G90\r\n";
  ExpectToolPrograms<CInteractiveAcramatic950>({
      {"diameter as passed, then length", u"5", 0.02, -0.01,
       head + "G10=[T1]V([TDA,5,D]+0.02000)\r\nG10=[TDA,5,D]V[T1]\r\nG10=[T1]V([TDA,5,L]+-0.01000)\r\n"
              "G10=[TDA,5,L]V[T1]\r\nM2\r\n"},
      {"tool 500 is the last", u"500", 0, 0.5, head + "G10=[T1]V([TDA,500,L]+0.50000)\r\nG10=[TDA,500,L]V[T1]\r\nM2\r\n"},
      {"tool 1, no correction", u"1", 0, 0, head + "M2\r\n"},
  });
}

TEST(SiemensA2100Channel, WorkOffsetPrograms) {
  const std::string head = "(PGM,\"P workoffset\")\r\n:G90\r\n";
  ExpectWorkPrograms<CInteractiveSiemensA2100>({
      {"fixture, negative Z after the plus sign", u"H1", 0, 0, 0, -0.1, 0, 0,
       head + "[$FIXTURE(1)Z]=[$FIXTURE(1)Z]+-0.10000\r\nM2\r\n"},
      {"program offset, every axis in order", u"d2", 0, 0, 0, 0.3, 0.2, 0.1,
       head + "[$PROG_OFFSET(2)X]=[$PROG_OFFSET(2)X]+0.10000\r\n[$PROG_OFFSET(2)Y]=[$PROG_OFFSET(2)Y]+0.20000\r\n"
              "[$PROG_OFFSET(2)Z]=[$PROG_OFFSET(2)Z]+0.30000\r\nM2\r\n"},
      {"rotations are ignored", u"H2", 1, 1, 1, 0, 0, 0, head + "M2\r\n"},
  });
}

TEST(SiemensA2100Channel, ToolOffsetPrograms) {
  const std::string head = "(PGM,\"P tooloffset\")\r\n:G90\r\n";
  ExpectToolPrograms<CInteractiveSiemensA2100>({
      {"diameter and length", u"5", 0.02, -0.01,
       head + "[#T1] = [$TOOL_DATA(5)DIA_OFFSET] + 0.02000\r\n[$TOOL_DATA(5)DIA_OFFSET] = [#T1]\r\n"
              "[#T1] = [$TOOL_DATA(5)LENGTH_DEV] + -0.01000\r\n[$TOOL_DATA(5)LENGTH_DEV] = [#T1]\r\nM2\r\n"},
      {"tool 500 is the last", u"500", 0.5, 0,
       head + "[#T1] = [$TOOL_DATA(500)DIA_OFFSET] + 0.50000\r\n[$TOOL_DATA(500)DIA_OFFSET] = [#T1]\r\nM2\r\n"},
  });
}

TEST(Tosnuc888Channel, WorkOffsetPrograms) {
  ExpectWorkPrograms<CInteractiveTosnuc888>({
      {"H905 on a millimetre machine", u"H905", 0, 0, 0, 0, 0, 0.25, "P\r\nG71G90\r\n[SV, V3021 = V3021 + 0.2500]\r\n"},
      {"every axis, the number without its H", u"901", 0, 0, 0, -3, 2, 1,
       "P\r\nG71G90\r\n[SV, V3001 = V3001 + 1.0000]\r\n[SV, V3002 = V3002 + 2.0000]\r\n"
       "[SV, V3003 = V3003 + -3.0000]\r\n"},
      {"H999, lower case", u"h999", 0, 0, 0, 0.5, 0, 0, "P\r\nG71G90\r\n[SV, V3493 = V3493 + 0.5000]\r\n"},
      {"no correction: no end line either", u"H902", 5, 5, 5, 0, 0, 0, "P\r\nG71G90\r\n"},
  });
  ExpectWorkPrograms<CInteractiveTosnuc888>(
      {{"inch: five decimals", u"H905", 0, 0, 0, 0, 0, 0.25, "P\r\nG70G90\r\n[SV, V3021 = V3021 + 0.25000]\r\n"}}, 0);
}

TEST(Tosnuc888Channel, ToolOffsetPrograms) {
  ExpectToolPrograms<CInteractiveTosnuc888>({
      {"diameter", u"5", 0.02, 0, "P\r\nG71G90\r\n[SV, V2005 = V2005 + 0.0200]\r\n"},
      {"diameter and length", u"5", 0.02, -0.01,
       "P\r\nG71G90\r\n[SV, V2005 = V2005 + 0.0200]\r\n[SV, V7505 = V7505 + -0.0100]\r\n"},
      {"tool 499 is the last", u"499", 0, 1, "P\r\nG71G90\r\n[SV, V7999 = V7999 + 1.0000]\r\n"},
  });
  ExpectToolPrograms<CInteractiveTosnuc888>(
      {{"inch", u"1", 0.125, 0, "P\r\nG70G90\r\n[SV, V2001 = V2001 + 0.12500]\r\n"}}, 0);
}

// ---- Refused calls: checked first, before any file is touched ----

using Update = std::function<HRESULT(CInteractive&, const std::u16string& file)>;
struct Refusal {
  const char* what;
  Update call;
};

Update Work(std::u16string gcode, double dz, double dy, double dx, std::u16string progname = u"P") {
  return [=](CInteractive& c, const std::u16string& file) {
    return c.UpdateWorkOffset(gcode, progname, file, 0, 0, 0, dz, dy, dx);
  };
}
Update Tool(std::u16string tool, double dd, double dl, std::u16string progname = u"P") {
  return [=](CInteractive& c, const std::u16string& file) { return c.UpdateToolOffset(tool, progname, file, dd, dl); };
}

// Refusals that hold for all three channels.
const std::vector<Refusal> kCommonRefusals = {
    {"tool 501", Tool(u"501", 0.1, 0)},
    {"tool 0", Tool(u"0", 0.1, 0)},
    {"tool not a number", Tool(u"T5", 0.1, 0)},
    {"tool empty", Tool(u"", 0.1, 0)},
    {"tool beyond 32 bits", Tool(u"99999999999", 0.1, 0)},
    {"offset G54", Work(u"G54", 0, 0, 0.1)},
    {"NaN work correction", Work(u"H905", 0, kNaN, 0)},
    {"infinite work correction", Work(u"H905", -kInf, 0, 0)},
    {"NaN tool correction", Tool(u"5", kNaN, 0)},
    {"infinite tool correction", Tool(u"5", 0, kInf)},
    {"work correction 1e20", Work(u"H905", 0, 1e20, 0)},
    {"work correction -1e300", Work(u"H905", 0, 0, -1e300)},
    {"tool correction 1e20", Tool(u"5", 1e20, 0)},
    {"tool correction 1e300", Tool(u"5", 0, 1e300)},
    {"program name with a line break (work)", Work(u"H905", 0, 0, 0.1, u"P\r\nM98")},
    {"program name with a line break (tool)", Tool(u"5", 0.1, 0, u"P\n")},
};

// Every line break, in the work and the tool program.
std::vector<Refusal> LineBreakRefusals() {
  std::vector<Refusal> refusals;
  for (const std::u16string& name : testing::kLineBreakNames) {
    refusals.push_back({"program name with a line break (work)", Work(u"H905", 0, 0, 0.1, name)});
    refusals.push_back({"program name with a line break (tool)", Tool(u"5", 0.1, 0, name)});
  }
  return refusals;
}

const std::vector<Refusal> kAcramaticRefusals = {
    {"offset number 0", Work(u"D0", 0, 0, 0.1)},
    {"negative offset number", Work(u"H-2", 0, 0, 0.1)},
    {"offset letter without number", Work(u"D", 0, 0, 0.1)},
    {"empty offset", Work(u"", 0, 0, 0.1)},
    {"program name with a quote", Work(u"D2", 0, 0, 0.1, u"P\")(M30")},
    {"program name with a quote (tool)", Tool(u"5", 0.1, 0, u"\"")},
};

const std::vector<Refusal> kTosnucRefusals = {
    {"H900", Work(u"H900", 0, 0, 0.1)},
    {"H1000", Work(u"H1000", 0, 0, 0.1)},
    {"H alone", Work(u"H", 0, 0, 0.1)},
    {"tool 500", Tool(u"500", 0.1, 0)},
    {"program name with the tape end (work)", Work(u"H905", 0, 0, 0.1, u"P%")},
    {"program name with the tape end (tool)", Tool(u"5", 0.1, 0, u"%")},
};

template <class C>
void ExpectRefusals(const std::vector<Refusal>& refusals) {
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    TempDir dir;
    Channel<C> p;
    const auto existing = dir.path() / "GOOD.NC";
    const std::string good = "(PGM,\"P workoffset\")\r\n:G90\r\nG10=[T1]V([POF,2,X]+0.25000)\r\nM2\r\n";
    WriteFile(existing, good);
    EXPECT_EQ(r.call(p.channel, existing.u16string()), E_FAIL);
    EXPECT_EQ(ReadFile(existing), good);
    const auto absent = dir.path() / "NEW.NC";
    EXPECT_EQ(r.call(p.channel, absent.u16string()), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(absent));
    // Nothing else is left in the directory (no temporary file).
    EXPECT_EQ(testing::Files(dir.path()).size(), 1u);
  }
}

TEST(DialectProgramChannels, RefusedCallsLeaveTheFileAsItWas) {
  ExpectRefusals<CInteractiveAcramatic950>(LineBreakRefusals());
  ExpectRefusals<CInteractiveSiemensA2100>(LineBreakRefusals());
  ExpectRefusals<CInteractiveTosnuc888>(LineBreakRefusals());
  ExpectRefusals<CInteractiveAcramatic950>(kCommonRefusals);
  ExpectRefusals<CInteractiveAcramatic950>(kAcramaticRefusals);
  ExpectRefusals<CInteractiveSiemensA2100>(kCommonRefusals);
  ExpectRefusals<CInteractiveSiemensA2100>(kAcramaticRefusals);
  ExpectRefusals<CInteractiveTosnuc888>(kCommonRefusals);
  ExpectRefusals<CInteractiveTosnuc888>(kTosnucRefusals);
}

template <class C>
void ExpectCommonFailures() {
  TempDir dir;
  Channel<C> p;
  const auto missing = (dir.path() / "no-such-dir" / "P.NC").u16string();
  EXPECT_EQ(p.channel.UpdateWorkOffset(u"H905", u"P", missing, 0, 0, 0, 0, 0, 0.1), E_FAIL);
  EXPECT_EQ(p.channel.UpdateToolOffset(u"5", u"P", missing, 0.1, 0), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-dir"));
  double value = 4.5;
  EXPECT_EQ(p.channel.ReadCncVar(1, &value), E_FAIL);
  EXPECT_EQ(value, 4.5);
  EXPECT_EQ(p.channel.WriteCncVar(1, 2.0), E_FAIL);
  // A correction replaces an earlier program whole.
  const auto file = dir.path() / "P.NC";
  WriteFile(file, std::string(4096, 'x'));
  ASSERT_EQ(p.channel.UpdateToolOffset(u"5", u"P", file.u16string(), 0, 0), S_OK);
  EXPECT_LT(ReadFile(file).size(), 64u);
}

TEST(DialectProgramChannels, UnopenableFilesAndVariables) {
  ExpectCommonFailures<CInteractiveAcramatic950>();
  ExpectCommonFailures<CInteractiveSiemensA2100>();
  ExpectCommonFailures<CInteractiveTosnuc888>();
}

TEST(Tosnuc888Channel, NeedsARecord) {
  TempDir dir;
  OffsetTableOwner controller;
  CInteractiveTosnuc888 channel(nullptr, &controller);
  const auto file = dir.path() / "P.NC";
  EXPECT_EQ(channel.UpdateWorkOffset(u"H905", u"P", file.u16string(), 0, 0, 0, 0, 0, 0.1), E_POINTER);
  EXPECT_EQ(channel.UpdateToolOffset(u"5", u"P", file.u16string(), 0.1, 0), E_POINTER);
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace kolvane::interactive

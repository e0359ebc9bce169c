// CInteractiveOkuma, CInteractiveMazak and CInteractiveMazakIntegrex: the
// correction-program channel under each dialect's own name. The bytes of the
// programs they write, the calls they refuse without touching an existing file,
// and the variables they cannot read or write.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel_fixture.h"
#include "interactive/correction_program_channels.h"

namespace kolvane::interactive {
namespace {

using testing::OffsetTableOwner;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using Make = std::function<std::unique_ptr<CInteractive>(machines::MachineDefinition*, ChannelOwner*)>;

template <class T>
Make MakeChannel() {
  return [](machines::MachineDefinition* r, ChannelOwner* o) { return std::make_unique<T>(r, o); };
}

const std::pair<const char*, Make> kChannels[] = {
    {"Okuma", MakeChannel<CInteractiveOkuma>()},
    {"Mazak", MakeChannel<CInteractiveMazak>()},
    {"Mazak Integrex", MakeChannel<CInteractiveMazakIntegrex>()},
};

struct Fixture {
  Fixture() {
    record.WearDiameter = 2600;
    record.WearLength = 2000;
    owner.Attach(record);
  }
  TempDir dir;
  machines::MachineDefinition record;
  OffsetTableOwner owner;
};

TEST(OkumaMazakProgramChannels, WriteTheCorrectionProgram) {
  for (const auto& [name, make] : kChannels) {
    SCOPED_TRACE(name);
    Fixture f;
    auto channel = make(&f.record, &f.owner);
    const auto wo = f.dir.path() / "WO.NC";
    ASSERT_EQ(channel->UpdateWorkOffset(u"G55", u"1000", wo.u16string(), 0.5, 0, 9000.5, -0.1, 0, 0.25), S_OK);
    EXPECT_EQ(f.owner.lastOffset, u"G55");
    EXPECT_EQ(ReadFile(wo),
              "O1000\r\n#5241 = #5241 +   0.2500\r\n#5243 = #5243 -   0.1000\r\n#5246 = #5246 +   0.5000\r\nM30\r\n");
    const auto to = f.dir.path() / "TO.NC";
    ASSERT_EQ(channel->UpdateToolOffset(u"200", u"2000", to.u16string(), 0.02, -0.01), S_OK);
    EXPECT_EQ(ReadFile(to), "O2000\r\n#2800 = #2800 +   0.0100\r\n#2200 = #2200 +  -0.0100\r\nM30\r\n");
    double value = 4.5;
    EXPECT_EQ(channel->ReadCncVar(1, &value), E_FAIL);
    EXPECT_EQ(value, 4.5);
    EXPECT_EQ(channel->WriteCncVar(1, 2.0), E_FAIL);
  }
}

TEST(OkumaMazakProgramChannels, RefusedCallsLeaveAnExistingFileUntouched) {
  const std::string before = "O9\r\nM30\r\n";
  struct Case {
    const char* what;
    std::function<HRESULT(CInteractive&, const std::u16string&)> call;
  } cases[] = {
      {"tool 0", [](CInteractive& c, const std::u16string& f) { return c.UpdateToolOffset(u"0", u"1", f, 1, 1); }},
      {"tool 201", [](CInteractive& c, const std::u16string& f) { return c.UpdateToolOffset(u"201", u"1", f, 1, 1); }},
      {"tool not a number",
       [](CInteractive& c, const std::u16string& f) { return c.UpdateToolOffset(u"T5", u"1", f, 1, 1); }},
      {"program name adding a block",
       [](CInteractive& c, const std::u16string& f) { return c.UpdateToolOffset(u"5", u"1\r\nG0Z-9", f, 1, 1); }},
      {"work offset program name adding a block",
       [](CInteractive& c, const std::u16string& f) {
         return c.UpdateWorkOffset(u"G54", u"1\nM0", f, 0, 0, 0, 0, 0, 1);
       }},
      {"program name ending the tape",
       [](CInteractive& c, const std::u16string& f) { return c.UpdateToolOffset(u"5", u"O12%", f, 1, 1); }},
      {"work offset program name with a paragraph separator",
       [](CInteractive& c, const std::u16string& f) {
         return c.UpdateWorkOffset(u"G54", u"1\u2029M0", f, 0, 0, 0, 0, 0, 1);
       }},
      {"correction beyond the number field",
       [](CInteractive& c, const std::u16string& f) { return c.UpdateToolOffset(u"5", u"1", f, 0, 1e20); }},
  };
  for (const auto& [name, make] : kChannels) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.what);
      Fixture f;
      auto channel = make(&f.record, &f.owner);
      const auto file = f.dir.path() / "OLD.NC";
      WriteFile(file, before);
      EXPECT_EQ(c.call(*channel, file.u16string()), E_FAIL);
      EXPECT_EQ(ReadFile(file), before);
    }
  }
}

}  // namespace
}  // namespace kolvane::interactive

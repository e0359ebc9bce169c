// The in-memory test channel, the serial channel, and which channel the base
// attach installs for a record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_fixture.h"
#include "interactive/interactive_file.h"
#include "interactive/interactive_serial.h"
#include "interactive/interactive_memory.h"

namespace kolvane::interactive {
namespace {

using testing::OffsetTableController;
using testing::ReadFile;
using testing::TempDir;

TEST(TestChannel, KeepsTenVariables) {
  machines::MachineDefinition record;
  OffsetTableController controller;
  CInteractiveTest channel(&record, &controller);
  double value = -1;
  EXPECT_EQ(channel.ReadCncVar(4, &value), S_OK);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(channel.WriteCncVar(3, 2.5), S_OK);
  EXPECT_EQ(channel.WriteCncVar(0, -1.25), S_OK);
  EXPECT_EQ(channel.WriteCncVar(9, 9.5), S_OK);
  for (auto [index, expected] : std::vector<std::pair<int32_t, double>>{{3, 2.5}, {0, -1.25}, {9, 9.5}, {1, 0.0}}) {
    EXPECT_EQ(channel.ReadCncVar(index, &value), S_OK);
    EXPECT_EQ(value, expected) << index;
  }
  EXPECT_EQ(channel.WriteCncVar(3, 7.0), S_OK);
  EXPECT_EQ(channel.ReadCncVar(3, &value), S_OK);
  EXPECT_EQ(value, 7.0);

  // Another channel has its own values.
  CInteractiveTest other(&record, &controller);
  EXPECT_EQ(other.ReadCncVar(3, &value), S_OK);
  EXPECT_EQ(value, 0.0);
}

TEST(TestChannel, IndexOutsideTheTenFails) {
  CInteractiveTest channel(nullptr, nullptr);
  for (int32_t index : {-1, 10, 11, INT32_MIN, INT32_MAX}) {
    double value = 5.5;
    EXPECT_EQ(channel.ReadCncVar(index, &value), E_FAIL) << index;
    EXPECT_EQ(value, 5.5);
    EXPECT_EQ(channel.WriteCncVar(index, 1.0), E_FAIL) << index;
  }
  EXPECT_EQ(channel.ReadCncVar(0, nullptr), E_POINTER);
}

// The test and serial channels write the same correction programs as the base.
TEST(ProgramChannels, TestAndSerialWriteTheCorrectionProgram) {
  TempDir dir;
  machines::MachineDefinition record;
  record.WearDiameter = 2600;
  record.WearLength = 2000;
  OffsetTableController controller;
  ASSERT_EQ(controller.SetMachineDef(machines::AddressOf(&record)), S_OK);
  CInteractiveTest test(&record, &controller);
  CInteractiveSerial serial(&record, &controller);
  for (CInteractive* channel : {static_cast<CInteractive*>(&test), static_cast<CInteractive*>(&serial)}) {
    const auto wo = dir.path() / "WO.NC";
    const auto to = dir.path() / "TO.NC";
    ASSERT_EQ(channel->UpdateWorkOffset(u"G55", u"1000", wo.u16string(), 0, 0, 0, -0.1, 0, 0.25), S_OK);
    EXPECT_EQ(ReadFile(wo), "O1000\r\n#5241 = #5241 +   0.2500\r\n#5243 = #5243 -   0.1000\r\nM30\r\n");
    ASSERT_EQ(channel->UpdateToolOffset(u"5", u"1000", to.u16string(), 0.02, 0), S_OK);
    EXPECT_EQ(ReadFile(to), "O1000\r\n#2605 = #2605 +   0.0100\r\nM30\r\n");
  }
  double value = 1.0;
  EXPECT_EQ(serial.ReadCncVar(0, &value), E_FAIL);
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(serial.WriteCncVar(0, 2.0), E_FAIL);
}

struct AttachCase {
  const char* what;
  int32_t interfaceType;
  std::u16string connection;
  const char* channel;
  std::u16string serialDevice;
};

const char* ChannelKind(CInteractive* channel) {
  if (dynamic_cast<CInteractiveFile*>(channel)) return "file";
  if (dynamic_cast<CInteractiveTest*>(channel)) return "test";
  if (dynamic_cast<CInteractiveSerial*>(channel)) return "serial";
  return channel ? "other" : "none";
}

TEST(ProgramChannels, BaseAttachChoosesTheChannel) {
  const std::vector<AttachCase> cases = {
      {"test machine", 8, u"", "test", u""},
      {"serial line", 1, u"COM3,19200,N,8,1", "serial", u"COM3:"},
      {"exchange directory", 8, u"#f:/tmp/x", "file", u""},
      {"exchange directory wins over serial", 1, u"#f:/tmp/x", "file", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    machines::MachineDefinition record;
    record.InterfaceType = c.interfaceType;
    record.ConnectionText = c.connection;
    OffsetTableController controller;
    ASSERT_EQ(controller.SetMachineDef(machines::AddressOf(&record)), S_OK);
    EXPECT_STREQ(ChannelKind(controller.Channel()), c.channel);
    EXPECT_EQ(controller.SerialDevice(), c.serialDevice);
    ASSERT_NE(controller.Channel(), nullptr);
    EXPECT_EQ(controller.Channel()->record(), &record);
    EXPECT_EQ(controller.Channel()->controller(), &controller);
  }
}

}  // namespace
}  // namespace kolvane::interactive

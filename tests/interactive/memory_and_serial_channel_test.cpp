// The in-memory test channel and the serial channel. Which channel the base attach
// installs for a record is the controller's choice (tests/generation).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_fixture.h"
#include "interactive/interactive_serial.h"
#include "interactive/interactive_memory.h"

namespace kolvane::interactive {
namespace {

using testing::OffsetTableOwner;
using testing::ReadFile;
using testing::TempDir;

TEST(TestChannel, KeepsTenVariables) {
  machines::MachineDefinition record;
  OffsetTableOwner owner;
  CInteractiveTest channel(&record, &owner);
  // Starting from -1 shows that the read really stores 0.0 for a variable that was never written,
  // instead of leaving the caller's value alone.
  double value = -1;
  EXPECT_EQ(channel.ReadCncVar(4, &value), S_OK);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(channel.WriteCncVar(3, 2.5), S_OK);
  EXPECT_EQ(channel.WriteCncVar(0, -1.25), S_OK);
  EXPECT_EQ(channel.WriteCncVar(9, 9.5), S_OK);
  // The reads come after all the writes and in a different order, so a write landing in a
  // neighbouring variable would show. Indexes 0 and 9 are the two ends of the range, and index 1
  // was never written, so it must still read 0.0.
  for (auto [index, expected] : std::vector<std::pair<int32_t, double>>{{3, 2.5}, {0, -1.25}, {9, 9.5}, {1, 0.0}}) {
    EXPECT_EQ(channel.ReadCncVar(index, &value), S_OK);
    EXPECT_EQ(value, expected) << index;
  }
  EXPECT_EQ(channel.WriteCncVar(3, 7.0), S_OK);
  EXPECT_EQ(channel.ReadCncVar(3, &value), S_OK);
  EXPECT_EQ(value, 7.0);

  // Another channel has its own values.
  CInteractiveTest other(&record, &owner);
  EXPECT_EQ(other.ReadCncVar(3, &value), S_OK);
  EXPECT_EQ(value, 0.0);
}

TEST(TestChannel, IndexOutsideTheTenFails) {
  // Neither a record nor an owner is needed to construct this channel or to use its variables.
  CInteractiveTest channel(nullptr, nullptr);
  // -1 and 10 lie one step outside 0 to 9. The two extreme values catch a range check that does
  // arithmetic on the index before comparing it.
  for (int32_t index : {-1, 10, 11, INT32_MIN, INT32_MAX}) {
    double value = 5.5;
    EXPECT_EQ(channel.ReadCncVar(index, &value), E_FAIL) << index;
    EXPECT_EQ(value, 5.5);
    EXPECT_EQ(channel.WriteCncVar(index, 1.0), E_FAIL) << index;
  }
  // Index 0 is valid, so the null pointer alone decides the result, and it has its own code,
  // distinct from the E_FAIL of a bad index.
  EXPECT_EQ(channel.ReadCncVar(0, nullptr), E_POINTER);
}

// The test and serial channels write the same correction programs as the base.
TEST(ProgramChannels, TestAndSerialWriteTheCorrectionProgram) {
  TempDir dir;
  machines::MachineDefinition record;
  record.WearDiameter = 2600;
  record.WearLength = 2000;
  OffsetTableOwner owner;
  owner.Attach(record);
  CInteractiveTest test(&record, &owner);
  CInteractiveSerial serial(&record, &owner);
  // Both channels write to the same two paths, so the second pass also has to replace the files
  // left by the first.
  for (CInteractive* channel : {static_cast<CInteractive*>(&test), static_cast<CInteractive*>(&serial)}) {
    const auto wo = dir.path() / "WO.NC";
    const auto to = dir.path() / "TO.NC";
    ASSERT_EQ(channel->UpdateWorkOffset(u"G55", u"1000", wo.u16string(), 0, 0, 0, -0.1, 0, 0.25), S_OK);
    EXPECT_EQ(ReadFile(wo), "O1000\r\n#5241 = #5241 +   0.2500\r\n#5243 = #5243 -   0.1000\r\nM30\r\n");
    // The tool number is added to the table base, 2600 + 5 = 2605, and the diameter correction is
    // halved, 0.02 to 0.0100. The zero length correction produces no #2005 line.
    ASSERT_EQ(channel->UpdateToolOffset(u"5", u"1000", to.u16string(), 0.02, 0), S_OK);
    EXPECT_EQ(ReadFile(to), "O1000\r\n#2605 = #2605 +   0.0100\r\nM30\r\n");
  }
  double value = 1.0;
  // Index 0 works on the test channel but fails here, and the failed read leaves value as it was.
  EXPECT_EQ(serial.ReadCncVar(0, &value), E_FAIL);
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(serial.WriteCncVar(0, 2.0), E_FAIL);
}

}  // namespace
}  // namespace kolvane::interactive

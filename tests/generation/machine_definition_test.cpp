#include "machines/machine_definition.h"

#include <gtest/gtest.h>

namespace kolvane::machines {
namespace {

TEST(MachineDefinitionTest, FreshRecordHoldsTheInitialValues) {
  MachineDefinition r;
  EXPECT_EQ(r.MachineID, -1);
  EXPECT_EQ(r.InterfaceType, 8);
  EXPECT_EQ(r.MacroType, 4);
  EXPECT_EQ(r.AxesMapString, u"XYZABCbbbbbb");
  EXPECT_EQ(r.WorkOffsetLocation, u"G54");
  EXPECT_EQ(r.MacroBase, u"7000");
  EXPECT_EQ(r.SettingsBase, u"600");
  EXPECT_EQ(r.UnitsExpected, 0.03937);
  EXPECT_EQ(r.GeomLength, 2000);
  EXPECT_EQ(r.EnableInterface, 1);
  EXPECT_EQ(r.Reserved1, 1);
  EXPECT_EQ(r.Reserved2, 16);
  EXPECT_EQ(r.MaxPositionVelocityTable, 100.0);
  EXPECT_EQ(RecordFrom(AddressOf(&r)), &r);
  EXPECT_EQ(RecordFrom(nullptr), nullptr);
}

TEST(MachineDefinitionTest, AxesMapFollowsTheLettersOfAxesMapString) {
  struct Case {
    std::u16string axes;
    AxesMap expected;  // X Y Z U V W A B C
    std::u16string afterwards;
  };
  const Case cases[] = {
      {u"XYZABCbbbbbb", {1, 2, 3, 0, 0, 0, 4, 5, 6}, u"XYZABCbbbbbb"},
      {u"", {1, 2, 3, 0, 0, 0, 4, 5, 6}, u"XYZABC"},
      {u"ZYXC", {3, 2, 1, 0, 0, 0, 0, 0, 4}, u"ZYXC"},
      {u"XXYUVWxyz", {1, 3, 0, 4, 5, 6, 0, 0, 0}, u"XXYUVWxyz"},  // first occurrence, exact case
      {u"abc", {0, 0, 0, 0, 0, 0, 0, 0, 0}, u"abc"},
  };
  for (const Case& c : cases) {
    MachineDefinition r;
    r.AxesMapString = c.axes;
    EXPECT_EQ(BuildAxesMap(r), c.expected) << std::string(c.axes.begin(), c.axes.end());
    EXPECT_EQ(r.AxesMapString, c.afterwards);
  }
}

TEST(MachineDefinitionTest, MacroTypeIsReconciledWithTheSupportedFamilies) {
  struct Case {
    int32_t macroType, supported, current;
    int32_t result, recordAfter;
  };
  const Case cases[] = {
      {4, 78, 4, 4, 4},      // supported: kept
      {16, 78, 4, 2, 2},     // unsupported: lowest supported family
      {64, 78, 4, 64, 64},
      {0, 64, 4, 64, 64},
      {16, 0, 4, 4, 16},     // no supported family: nothing changes
      {1, INT32_MIN, 4, INT32_MIN, INT32_MIN},  // the sign bit is a family like the others
  };
  for (const Case& c : cases) {
    MachineDefinition r;
    r.MacroType = c.macroType;
    EXPECT_EQ(ReconcileMacroType(r, c.supported, c.current), c.result) << c.macroType << " in " << c.supported;
    EXPECT_EQ(r.MacroType, c.recordAfter);
  }
}

}  // namespace
}  // namespace kolvane::machines

// CSnkCtrlr: the fixed probing defaults of macro family 16, its support macros and
// the result-variable setting, beside the Ethernet hand-over it inherits.
#include "dialects/snk_ctrlr.h"

#include <gtest/gtest.h>

#include "interactive/interactive_focas_enet.h"
#include "machines/machine_codes.h"
#include "platform/bstr.h"
#include "tests/generation/controller_fixture.h"

namespace kolvane::dialects {
namespace {

using generation::testing::ControllerFixture;
using generation::testing::TextResult;

class SnkTest : public ControllerFixture<CSnkCtrlr> {
 protected:
  void SetUp() override {
    record.InterfaceType = machines::kInterfaceModelLink;
    record.ControllerType = machines::kControllerFanuc30i;
    record.MacroType = 16;
    record.VariablesBase = 500;
    record.MacroStart = 9000;
    record.ToolLocation = 20;
    record.DisableProbeString = u"N9999\r\nG65P9209\r\nM30";
  }
};

TEST_F(SnkTest, Defaults) {
  Attach();
  EXPECT_EQ(controller.SettledMacroFamily(), 16);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultProtectedBCMoveXYZ(o); }),
            (TextResult{S_OK, u"G65P9004X%xY%yZ%zF%v\r\n"}));
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultMeasurePointBCTP(o); }),
            (TextResult{S_OK, u"G65P9111X%xY%yZ%zI%iJ%jK%kA%pB%rQ1.0\r\nG65P9003\r\n"}));
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultEnableProbe(o); }), (TextResult{S_OK, u"G65P9208T20\r\n"}));
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultLoadProbe(5, o); }),
            (TextResult{S_OK, u"G90G80G40G49\r\nT5\r\nM06\r\n"}));
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultDisableProbe(o); }),
            (TextResult{S_OK, u"N9999\r\nG65P9209\r\nM30\r\n"}));
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultToolOffset(1, 1, 2000, 2200, o); }), (TextResult{S_OK, u""}));
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultInchMMTest(o); }), (TextResult{S_OK, u""}));
  UINT x = 0, y = 0, z = 0;
  EXPECT_EQ(controller.DefaultMeasurementAddress(&x, &y, &z), S_OK);
  EXPECT_EQ((std::array<UINT, 3>{x, y, z}), (std::array<UINT, 3>{701, 702, 703}));
  INT radius = 0;
  EXPECT_EQ(controller.DefaultProbeRadiusAddress(&radius), S_OK);
  EXPECT_EQ(radius, 605);
  LONG axes = 0;
  EXPECT_EQ(controller.get_ProbingAxes(&axes), S_OK);
  EXPECT_EQ(axes, 1);
}

// The operations that read no record work without one; the enable text is empty
// then; those that read MacroStart want the record.
TEST_F(SnkTest, WithoutRecord) {
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultEnableProbe(o); }), (TextResult{S_OK, u""}));
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultDisableProbe(o); }),
            (TextResult{S_OK, u"N9999\r\nG65P9209\r\nM30\r\n"}));
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultLoadProbe(1, o); }),
            (TextResult{S_OK, u"G90G80G40G49\r\nT1\r\nM06\r\n"}));
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultInchMMTest(o); }), (TextResult{S_OK, u""}));
  UINT x = 0, y = 0, z = 0;
  EXPECT_EQ(controller.DefaultMeasurementAddress(&x, &y, &z), S_OK);
  EXPECT_EQ(controller.DefaultMeasurementAddress(&x, nullptr, &z), E_POINTER);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultProtectedBCMoveXYZ(o); }), (TextResult{E_POINTER, u""}));
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultMeasurePointBCTP(o); }), (TextResult{E_POINTER, u""}));
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{E_POINTER, u""}));
  EXPECT_EQ(controller.SetMeasurementAddress(), E_FAIL);
  EXPECT_EQ(controller.DefaultEnableProbe(nullptr), E_POINTER);
  EXPECT_EQ(controller.DefaultToolOffset(1, 1, 1, 1, nullptr), E_POINTER);
}

TEST_F(SnkTest, SetMeasurementAddressWritesTheRecord) {
  Attach();
  EXPECT_EQ(controller.SetMeasurementAddress(), S_OK);
  EXPECT_EQ(record.RptMeasX, 701);
  EXPECT_EQ(record.RptMeasY, 702);
  EXPECT_EQ(record.RptMeasZ, 703);
}

constexpr const char16_t* kEndStart = u"G65P9000\r\nN7777\r\nG65P9000\r\nN9999\r\nG65P9209\r\nM30\r\n";

// The three support macros follow the end strings whatever the record family; the
// table angle is copied from its variable even without a table (#0, vacant).
TEST_F(SnkTest, ProgramEnd) {
  record.ProbeSizeAddress = 605;
  Attach();
  ASSERT_EQ(controller.SetMeasurementAddress(), S_OK);
  const std::u16string macros =
      u"O9000\r\nN1\r\nG4P10\r\nIF[#510NE0]GOTO1\r\n"
      u"#512 = #701\r\n#513 = #702\r\n#514 = #703\r\n#519 = #0\r\nM99\r\n"
      u"O9003\r\n#33 = #605\r\n"
      u"#701 = #701 - #33*#708\r\n#702 = #702 - #33*#709\r\n#703 = #703 - #33*#710 - #5004\r\nM99\r\n"
      u"O9004\r\nG31X#24Y#25Z#26F#9\r\nM99\r\n";
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultEndProgram(o); }),
            (TextResult{S_OK, std::u16string(kEndStart) + macros}));
  record.TableAddress = 5062;
  platform::Bstr out;
  ASSERT_EQ(controller.DefaultEndProgram(out.out()), S_OK);
  EXPECT_NE(out.str().find(u"#519 = #5062\r\nM99\r\n"), std::u16string::npos);
  controller.IncludeUtilMacros(0);
  EXPECT_EQ(Text([&](BSTR* o) { return controller.DefaultEndProgram(o); }), (TextResult{S_OK, kEndStart}));
}

// The hand-over and the channel are the Ethernet dialect's.
TEST_F(SnkTest, KeepsTheHandOverAndTheFocasChannel) {
  Attach();
  EXPECT_EQ(Text([&](BSTR* o) { return controller.Evaluate(1, 65537, o); }),
            (TextResult{S_OK, u"G65P9000\r\n#542=0\r\n#543=1\r\n#544=1\r\n#545=1\r\n#510=4\r\n"}));
  auto* channel = dynamic_cast<interactive::CInteractiveFocasEnet*>(controller.Channel());
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->ProgId(), u"Kolvane.Focas30i");
}

}  // namespace
}  // namespace kolvane::dialects

// What CAcramatic950 and CSiemensA2100 write alike (their common base CAcramatic):
// the defaults, the program header, messages and circle centres, for both classes.
#include "dialects/acramatic.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dialects/acramatic2100.h"
#include "dialects/acramatic950.h"
#include "platform/user_message.h"
#include "tests/generation/controller_fixture.h"

namespace kolvane::dialects {
namespace {

using generation::testing::CallText;
using generation::testing::TextResult;

template <class T>
class AcramaticTest : public generation::testing::ControllerFixture<T> {};
using AcramaticClasses = ::testing::Types<CAcramatic950, CSiemensA2100>;
TYPED_TEST_SUITE(AcramaticTest, AcramaticClasses);

TYPED_TEST(AcramaticTest, ConstructionAndAttach) {
  LONG families = 0;
  ASSERT_EQ(this->controller.get_MacroTypes(&families), S_OK);
  EXPECT_EQ(families, 1);
  EXPECT_EQ(this->controller.FamilyName(), u"Fanuc");
  // A null record is refused before anything is created.
  EXPECT_EQ(this->controller.SetMachineDef(nullptr), E_POINTER);
  EXPECT_EQ(this->controller.Channel(), nullptr);
  this->record.MacroType = 4;
  this->Attach();
  EXPECT_EQ(this->record.MacroType, 1);
}

TYPED_TEST(AcramaticTest, DefaultTexts) {
  this->Attach();
  auto& c = this->controller;
  using Op = std::function<HRESULT(BSTR*)>;
  const std::pair<Op, std::u16string> cases[] = {
      {[&](BSTR* o) { return c.DefaultWorkOffsetString(o); }, u"D0"},
      {[&](BSTR* o) { return c.DefaultWorkOffsetName(u"D2", o); }, u"G01D2\r\n"},
      {[&](BSTR* o) { return c.DefaultToolOffset(5, 1, 0, 2000, o); }, u""},
      {[&](BSTR* o) { return c.DefaultEnableProbe(o); }, u""},
      {[&](BSTR* o) { return c.DefaultProtectedBCMoveXYZ(o); }, u"G01X%xY%yZ%zF%v"},
      {[&](BSTR* o) { return c.DefaultUnprotectedBCMoveXYZ(o); }, u"M58G01X%xY%yZ%zF%v"},
      {[&](BSTR* o) { return c.DefaultCWCircularBCMoveXYZ(o); }, u"G02X%xY%yI%iJ%jF%v"},
      {[&](BSTR* o) { return c.DefaultCCWCircularBCMoveXYZ(o); }, u"G03X%xY%yI%iJ%jF%v"},
      {[&](BSTR* o) { return c.Comment(u"HOLE 1", o); }, u"(MSG,\"HOLE 1\")\r\n"},
      {[&](BSTR* o) { return c.ProgramNumber(77, o); }, u"O77"},
  };
  for (const auto& [op, expected] : cases) EXPECT_EQ(CallText(op), (TextResult{S_OK, expected})) << expected.size();
  // One probe-point template for all three measurement defaults.
  const TextResult probe = CallText([&](BSTR* o) { return c.DefaultMeasurePointBCTP(o); });
  EXPECT_EQ(CallText([&](BSTR* o) { return c.DefaultMeasurePointBCTPXY(o); }), probe);
  EXPECT_EQ(CallText([&](BSTR* o) { return c.DefaultMeasurePointBCTPZ(o); }), probe);
  EXPECT_EQ(CallText([&](BSTR* o) { return c.DefaultInchMMTest(o); }), (TextResult{E_NOTIMPL, u""}));
  TypeParam detached;
  EXPECT_EQ(CallText([&](BSTR* o) { return detached.DefaultInchMMTest(o); }), (TextResult{E_POINTER, u""}));
}

TYPED_TEST(AcramaticTest, DefaultNumbers) {
  this->Attach();
  auto& c = this->controller;
  UINT x = 0, y = 0, z = 0;
  ASSERT_EQ(c.DefaultMeasurementAddress(&x, &y, &z), S_OK);
  EXPECT_EQ(x, 175u);
  EXPECT_EQ(y, 176u);
  EXPECT_EQ(z, 177u);
  EXPECT_EQ(c.DefaultMeasurementAddress(nullptr, &y, &z), E_POINTER);
  INT radius = 0;
  ASSERT_EQ(c.DefaultProbeRadiusAddress(&radius), S_OK);
  EXPECT_EQ(radius, 207);
  UINT macro = 9, address = 9;
  double expected = 9;
  ASSERT_EQ(c.DefaultUnits(7, &macro, &expected, &address), S_OK);
  EXPECT_EQ(macro, 0u);
  EXPECT_EQ(address, 1u);
  EXPECT_EQ(expected, 1.0);
  ASSERT_EQ(c.DefaultUnits(0, &macro, &expected, &address), S_OK);
  EXPECT_EQ(expected, 0.0);
  EXPECT_EQ(c.DefaultUnits(0, &macro, nullptr, &address), E_POINTER);
  LONG flag = 0;
  INT type = 0;
  ASSERT_EQ(c.DropIsNeeded(&flag), S_OK);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(c.PointReturnType(&type), S_OK);
  EXPECT_EQ(type, 1);
  TypeParam detached;
  EXPECT_EQ(detached.DropIsNeeded(&flag), E_POINTER);
  EXPECT_EQ(detached.PointReturnType(&type), E_POINTER);
}

TYPED_TEST(AcramaticTest, ProgramHeaderAndMessages) {
  this->record.Units = 1;
  this->Attach();
  auto& c = this->controller;
  EXPECT_EQ(CallText([&](BSTR* o) { return c.ProgramHeader(u"P1", u"FIRST", o); }),
            (TextResult{S_OK, u"(PGM,\"P1 FIRST\")\r\n:G71G90G40M26\r\n"}));
  this->record.Units = 0;
  EXPECT_EQ(CallText([&](BSTR* o) { return c.ProgramHeader(u"P1", u"FIRST", o); }),
            (TextResult{S_OK, u"(PGM,\"P1 FIRST\")\r\n:G70G90G40M26\r\n"}));
  // Comment text is one message statement whatever it holds.
  EXPECT_EQ(CallText([&](BSTR* o) { return c.Comment(u"say \"hi\"\r\nG0", o); }),
            (TextResult{S_OK, u"(MSG,\"say 'hi' G0\")\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return c.ProgramHeader(u"P1", u"A \"B\"", o); }),
            (TextResult{S_OK, u"(PGM,\"P1 A 'B'\")\r\n:G70G90G40M26\r\n"}));
  // Data text that would end the quoted name or add a block is refused.
  for (const char16_t* name : {u"P\"1", u"P1\r\nM30"}) {
    platform::UserMessageCapture messages;
    EXPECT_EQ(CallText([&](BSTR* o) { return c.ProgramHeader(name, u"", o); }), (TextResult{E_FAIL, u""}));
    EXPECT_EQ(messages.messages().size(), 1u);
  }
  platform::UserMessageCapture messages;
  EXPECT_EQ(CallText([&](BSTR* o) { return c.DefaultWorkOffsetName(u"D2\nG0", o); }), (TextResult{E_FAIL, u""}));
  EXPECT_EQ(messages.messages().size(), 1u);
}

TYPED_TEST(AcramaticTest, CircularMoveWritesTheCentre) {
  this->Attach();
  double start[3] = {0, 5, 0}, centre[3] = {5, 5, 1}, end[3] = {10, 5, 0};
  EXPECT_EQ(CallText([&](BSTR* o) { return this->controller.CircularMove(3, start, centre, end, -3, 150, o); }),
            (TextResult{S_OK, u"G17G02X10.00000Y5.00000I5.00000J5.00000F150.0\r\n"}));
  EXPECT_EQ(CallText([&](BSTR* o) { return this->controller.CircularMove(3, start, centre, end, 2, 150, o); }),
            (TextResult{S_OK, u"G18G03X10.00000Z0.00000I5.00000K1.00000F150.0\r\n"}));
}

}  // namespace
}  // namespace kolvane::dialects

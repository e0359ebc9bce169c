#include <gtest/gtest.h>

#include "generation/controller.h"
#include "factory/controller_factory.h"
#include "platform/text.h"

using namespace kolvane::machines;
using namespace kolvane::factory;

namespace {

TEST(ControllerFactory, SelectionTable) {
  struct Case {
    int ct, it, mt;
    const char16_t* cls;
  } cases[] = {
      {0, 2, 16, u"CController"},       {3, 1, 4, u"CController"},       {3, 4, 16, u"CSnkCtrlr"},
      {6, 2, 16, u"CSnkCtrlr"},         {1, 2, 4, u"CEthernetCtrlr"},     {7, 2, 4, u"CHaas"},
      {8, 2, 4, u"CSiemensEnet"},       {10, 1, 4, u"CSiemensFile"},      {11, 1, 4, u"CAcramatic950"},
      {12, 2, 4, u"CSiemensA2100PI"},   {12, 4, 4, u"CSiemensA2100"},     {13, 8, 4, u"CHeidenhain"},
      {14, 8, 4, u"CMazak"},            {15, 8, 4, u"CMazakIntegrex"},    {16, 8, 4, u"CTosnuc888"},
      {17, 8, 4, u"COkuma"},            {18, 8, 4, u"CScripted"},         {25, 2, 4, u"CEthernetCtrlr"},
      {25, 8, 4, u"CController"},       {-3, 2, 16, u"CEthernetCtrlr"},   {19, 4, 16, u"CController"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ControllerClassName(SelectControllerClass(c.ct, c.it, c.mt)), c.cls)
        << "CT " << c.ct << " IT " << c.it << " MT " << c.mt;
}

TEST(ControllerFactory, ChannelTypes) {
  struct Case {
    int ct, mask;
  } cases[] = {{0, 25}, {1, 23}, {6, 23}, {7, 17}, {8, 16}, {9, 18}, {10, 18}, {11, 17},
               {12, 17}, {13, 48}, {14, 17}, {18, 17}, {19, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(ChannelTypesFor(c.ct), c.mask) << "CT " << c.ct;
}

TEST(ControllerFactory, EveryClassConstructs) {
  MachineDefinition record;
  for (int cls = 0; cls <= static_cast<int>(ControllerClass::kScripted); ++cls)
    EXPECT_NE(ConstructController(static_cast<ControllerClass>(cls), &record), nullptr) << cls;
}

}  // namespace

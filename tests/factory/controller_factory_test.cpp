#include <gtest/gtest.h>

#include <set>

#include "generation/controller.h"
#include "factory/controller_factory.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "platform/user_message.h"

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

// Dialects whose class is not built yet: the factory still constructs the base
// CController for them. A dialect's issue removes its classes from this set when it
// replaces the row; the test below fails for a pending class that no longer builds
// the base, so the mark cannot be forgotten.
const std::set<ControllerClass> kPendingDialects = {};

// What each class's constructor sets: family name, supported families, live update.
// A row that still builds the base class gives "Fanuc", 78, 0, which no dialect
// row has.
TEST(ControllerFactory, EveryRowBuildsItsOwnClass) {
  struct Case {
    ControllerClass cls;
    const char16_t* family;  // nullptr: set on attach, not by the constructor
    LONG families, liveUpdate;
  } cases[] = {
      {ControllerClass::kGeneric, u"Fanuc", 78, 0},
      {ControllerClass::kEthernet, u"Fanuc", 94, 1},
      {ControllerClass::kSnk, u"Fanuc", 94, 1},
      {ControllerClass::kHaas, u"Haas", 70, 0},
      {ControllerClass::kSiemensEnet, u"Siemens", 64, 1},
      {ControllerClass::kSiemensFile, u"Siemens", 100, 1},
      {ControllerClass::kAcramatic950, u"Fanuc", 1, 0},
      {ControllerClass::kSiemensA2100PI, u"Fanuc", 1, 0},
      {ControllerClass::kSiemensA2100, u"Fanuc", 1, 0},
      {ControllerClass::kHeidenhain, u"Fanuc", 1, 1},
      {ControllerClass::kMazak, u"Mazak", 64, 1},
      {ControllerClass::kMazakIntegrex, u"MazakIntegrex", 64, 1},
      {ControllerClass::kTosnuc888, u"Fanuc", 1, 0},
      {ControllerClass::kOkuma, u"Okuma", 64, 1},
      {ControllerClass::kScripted, nullptr, 64, 0},
  };
  ASSERT_EQ(std::size(cases), static_cast<size_t>(ControllerClass::kScripted) + 1);
  MachineDefinition record;
  for (const Case& c : cases) {
    SCOPED_TRACE(kolvane::platform::ToUtf8(ControllerClassName(c.cls)));
    auto controller = ConstructController(c.cls, &record);
    ASSERT_NE(controller, nullptr);
    LONG families = -1, liveUpdate = -1;
    ASSERT_EQ(controller->get_MacroTypes(&families), S_OK);
    ASSERT_EQ(controller->get_LiveUpdate(&liveUpdate), S_OK);
    bool ownClass = (c.family == nullptr || controller->FamilyName() == c.family) && families == c.families &&
                    liveUpdate == c.liveUpdate;
    if (kPendingDialects.count(c.cls) != 0) {
      EXPECT_FALSE(ownClass) << "this class is built now: remove it from kPendingDialects";
      continue;
    }
    if (c.family != nullptr) {
      EXPECT_EQ(controller->FamilyName(), c.family);
    }
    EXPECT_EQ(families, c.families);
    EXPECT_EQ(liveUpdate, c.liveUpdate);
  }
}

// "%" ends the tape at the line that holds it: the program number of a FANUC-style
// header never holds one (the other dialects' headers are no tape line of that kind).
TEST(ControllerFactory, NoFanucStyleHeaderHoldsTheTapeMark) {
  const std::set<ControllerClass> fanucStyle = {ControllerClass::kGeneric, ControllerClass::kEthernet,
                                                ControllerClass::kSnk,     ControllerClass::kHaas,
                                                ControllerClass::kMazak,   ControllerClass::kMazakIntegrex,
                                                ControllerClass::kOkuma,   ControllerClass::kTosnuc888};
  for (ControllerClass cls : ControllerClasses()) {
    if (fanucStyle.count(cls) == 0) continue;
    SCOPED_TRACE(kolvane::platform::ToUtf8(ControllerClassName(cls)));
    MachineDefinition record;
    auto controller = ConstructController(cls, &record);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->SetMachineDef(reinterpret_cast<LONG*>(&record)), S_OK);
    kolvane::platform::UserMessageCapture messages;
    BSTR out = nullptr;
    EXPECT_EQ(controller->ProgramHeader(u"A%", u"O1234", &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(messages.messages().size(), 1u);
    ASSERT_EQ(controller->ProgramHeader(u"O1234", u"BORE", &out), S_OK);
    SysFreeString(out);
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

#include "factory/controller_factory.h"
#include "generation/controller.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "results/record_form.h"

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
      {8, 2, 4, u"CSiemensEnet"},       {9, 2, 4, u"CSiemensEnet"},       {10, 1, 4, u"CSiemensFile"},
      {11, 1, 4, u"CAcramatic950"},     {12, 2, 4, u"CSiemensA2100PI"},   {12, 4, 4, u"CSiemensA2100"},
      {13, 8, 4, u"CHeidenhain"},       {14, 8, 4, u"CMazak"},            {15, 8, 4, u"CMazakIntegrex"},
      {16, 8, 4, u"CTosnuc888"},        {17, 8, 4, u"COkuma"},            {18, 8, 4, u"CScripted"},
      {25, 2, 4, u"CEthernetCtrlr"},    {25, 8, 4, u"CController"},       {-3, 2, 16, u"CEthernetCtrlr"},
      {INT32_MIN, 2, 4, u"CEthernetCtrlr"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SelectController(c.ct, c.it, c.mt).className, c.cls)
        << "CT " << c.ct << " IT " << c.it << " MT " << c.mt;
}

TEST(ControllerFactory, ChannelTypes) {
  struct Case {
    int ct, mask;
  } cases[] = {{0, 25}, {1, 23}, {6, 23}, {7, 17}, {8, 16}, {9, 18}, {10, 18}, {11, 17},
               {12, 17}, {13, 48}, {14, 17}, {18, 17}, {-1, 0}, {INT32_MIN, 0}};
  for (const auto& c : cases) EXPECT_EQ(ChannelTypesFor(c.ct), c.mask) << "CT " << c.ct;
}

// Every type that a row names offers a channel, every type around them none, and
// a type outside them selects a fallback row; the bounds come from the rows.
TEST(ControllerFactory, KnownTypesAreTheRowsTypes) {
  const TypeRange known = KnownControllerTypes();
  EXPECT_EQ(known.first, 0);
  for (int32_t ct = known.first; ct <= known.last; ++ct) EXPECT_NE(ChannelTypesFor(ct), 0) << "CT " << ct;
  for (int32_t ct : {known.first - 1, known.last + 1}) {
    EXPECT_EQ(ChannelTypesFor(ct), 0) << "CT " << ct;
    EXPECT_EQ(SelectController(ct, kInterfaceSerial, 4).className, u"CController");
    EXPECT_EQ(SelectController(ct, kInterfaceNetwork, 4).className, u"CEthernetCtrlr");
  }
}

// Rows of one class agree on everything the class is, and every record form is one
// the result reader knows.
TEST(ControllerFactory, RowsOfOneClassAgree) {
  for (const ControllerRow& row : ControllerRows()) {
    SCOPED_TRACE(kolvane::platform::ToUtf8(row.className));
    EXPECT_NE(kolvane::results::FindDialect(row.recordForm), nullptr) << row.recordForm;
    for (const ControllerRow* cls : ControllerClasses()) {
      if (cls->className != row.className) continue;
      EXPECT_EQ(cls->construct, row.construct);
      EXPECT_EQ(cls->recordForm, row.recordForm);
      EXPECT_EQ(cls->scriptFamily, row.scriptFamily);
    }
  }
}

// Every class of the table constructs, with the script family of its rows; the
// classes below also with the supported families and live update their
// constructors set (a dialect added later tests its own in its dialect test).
TEST(ControllerFactory, EveryClassConstructs) {
  struct Case {
    const char16_t* cls;
    LONG families, liveUpdate;
  } cases[] = {
      {u"CController", 78, 0},   {u"CEthernetCtrlr", 94, 1}, {u"CSnkCtrlr", 94, 1},       {u"CHaas", 70, 0},
      {u"CSiemensEnet", 64, 1},  {u"CSiemensFile", 100, 1},  {u"CAcramatic950", 1, 0},    {u"CSiemensA2100PI", 1, 0},
      {u"CSiemensA2100", 1, 0},  {u"CHeidenhain", 1, 1},     {u"CMazak", 64, 1},          {u"CMazakIntegrex", 64, 1},
      {u"CTosnuc888", 1, 0},     {u"COkuma", 64, 1},         {u"CScripted", 64, 0},
  };
  const std::vector<const ControllerRow*> classes = ControllerClasses();
  EXPECT_GE(classes.size(), std::size(cases));
  MachineDefinition record;
  for (const ControllerRow* cls : classes) {
    SCOPED_TRACE(kolvane::platform::ToUtf8(cls->className));
    auto controller = cls->construct(&record);
    ASSERT_NE(controller, nullptr);
    if (!cls->scriptFamily.empty()) {
      EXPECT_EQ(controller->MacroScriptFamily(), cls->scriptFamily);
    }
    const auto c =
        std::find_if(std::begin(cases), std::end(cases), [&](const Case& k) { return k.cls == cls->className; });
    if (c == std::end(cases)) continue;
    LONG families = -1, liveUpdate = -1;
    ASSERT_EQ(controller->get_MacroTypes(&families), S_OK);
    ASSERT_EQ(controller->get_LiveUpdate(&liveUpdate), S_OK);
    EXPECT_EQ(families, c->families);
    EXPECT_EQ(liveUpdate, c->liveUpdate);
  }
}

// "%" ends the tape at the line that holds it: the program number of a FANUC-style
// header never holds one (the other dialects' headers are no tape line of that kind).
TEST(ControllerFactory, NoFanucStyleHeaderHoldsTheTapeMark) {
  const std::u16string_view fanucStyle[] = {u"CController", u"CEthernetCtrlr", u"CSnkCtrlr",      u"CHaas",
                                            u"CMazak",      u"CMazakIntegrex", u"COkuma",         u"CTosnuc888"};
  for (const ControllerRow* cls : ControllerClasses()) {
    if (std::find(std::begin(fanucStyle), std::end(fanucStyle), cls->className) == std::end(fanucStyle)) continue;
    SCOPED_TRACE(kolvane::platform::ToUtf8(cls->className));
    MachineDefinition record;
    auto controller = cls->construct(&record);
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

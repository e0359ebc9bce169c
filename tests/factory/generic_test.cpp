// The Generic facade: forwarding, the results without a controller, and the
// exceptions to the forwarding rule.
#include <gtest/gtest.h>

#include "generation/generic.h"
#include "platform/bstr.h"

using namespace kolvane;
using kolvane::machines::MachineDefinition;
using platform::Bstr;
using platform::ComPtr;

namespace {

ComPtr<IDefaults> NewGeneric() {
  ComPtr<IDefaults> generic;
  EXPECT_EQ(generation::CreateGeneric(nullptr, IID_IDefaults, generic.out_void()), S_OK);
  return generic;
}

LONG* Address(MachineDefinition& record) { return machines::AddressOf(&record); }

TEST(Generic, WithoutController) {
  ComPtr<IDefaults> generic = NewGeneric();
  Bstr text;
  EXPECT_EQ(generic->DefaultPlaneXY(text.out()), E_FAIL);
  auto gen = generic.As<IGenerate>();
  EXPECT_EQ(gen->Synchronize(text.out()), E_NOTIMPL);
  auto ctl = generic.As<IController>();
  LONG* record = reinterpret_cast<LONG*>(1);
  EXPECT_EQ(ctl->GetMachineDef(&record), S_OK);
  EXPECT_EQ(record, nullptr);
  LONG mask = 0;
  EXPECT_EQ(ctl->GetChannelTypes(7, &mask), S_OK);
  EXPECT_EQ(mask, 17);
  EXPECT_EQ(ctl->get_MacroTypes(nullptr), E_POINTER);
  EXPECT_EQ(ctl->get_MacroTypes(&mask), E_FAIL);
  EXPECT_EQ(ctl->get_AllowedChannelTypes(&mask), E_FAIL);
  auto ctl2 = generic.As<IController2>();
  EXPECT_EQ(ctl2->get_InteractiveUpdateStatus(&mask), E_FAIL);
  auto inter = generic.As<IInteractive>();
  double value;
  EXPECT_EQ(inter->ReadCncVar(1, &value), E_FAIL);
}

TEST(Generic, IController2ReachesIControllerMembers) {
  ComPtr<IDefaults> generic = NewGeneric();
  MachineDefinition record;
  auto ctl2 = generic.As<IController2>();
  ASSERT_EQ(ctl2->SetControllerClass(Address(record)), S_OK);
  LONG viaTwo = 0, viaOne = 0;
  EXPECT_EQ(ctl2->get_MacroTypes(&viaTwo), S_OK);
  EXPECT_EQ(generic.As<IController>()->get_MacroTypes(&viaOne), S_OK);
  EXPECT_EQ(viaTwo, 78);
  EXPECT_EQ(viaOne, viaTwo);
  LONG allowed = 0;
  EXPECT_EQ(ctl2->get_AllowedChannelTypes(&allowed), S_OK);
  EXPECT_EQ(allowed, 25);
}

TEST(Generic, GetMachineDefKeepsTheRecordOfSetControllerClass) {
  ComPtr<IDefaults> generic = NewGeneric();
  MachineDefinition r1, r2;
  r2.MoveString = u"G01X%x";
  auto ctl = generic.As<IController>();
  ASSERT_EQ(ctl->SetControllerClass(Address(r1)), S_OK);
  ASSERT_EQ(ctl->SetMachineDef(Address(r2)), S_OK);
  LONG* record = nullptr;
  ctl->GetMachineDef(&record);
  EXPECT_EQ(record, Address(r1));
  Bstr move;
  ASSERT_EQ(generic.As<IGenerate>()->MoveTo(1, 2, 3, 4, 1, move.out()), S_OK);
  EXPECT_EQ(move.str(), u"G01X1.000000");  // r2's template, test channel format
}

TEST(Generic, UpdatesNeedAllTexts) {
  ComPtr<IDefaults> generic = NewGeneric();
  MachineDefinition record;
  ASSERT_EQ(generic.As<IController>()->SetControllerClass(Address(record)), S_OK);
  auto inter = generic.As<IInteractive>();
  Bstr tool(u"3"), empty(u""), file(u"/nonexistent/x");
  EXPECT_EQ(inter->UpdateToolOffset(tool.get(), empty.get(), file.get(), 0.1, 0.2), E_FAIL);
  EXPECT_EQ(inter->UpdateWorkOffset(nullptr, tool.get(), file.get(), 0, 0, 0, 0, 0, 0), E_FAIL);
  LONG status = 0;
  // Refused by the facade: the channel was not reached, so no failure status.
  EXPECT_EQ(generic.As<IController2>()->get_InteractiveUpdateStatus(&status), S_OK);
  EXPECT_EQ(status, 0);
}

TEST(Generic, SetControllerClassTwiceReplacesTheController) {
  ComPtr<IDefaults> generic = NewGeneric();
  MachineDefinition first, second;
  second.InterfaceType = 1;
  second.ConnectionText = u"COM3,19200,N,8,1";
  auto ctl = generic.As<IController>();
  ASSERT_EQ(ctl->SetControllerClass(Address(first)), S_OK);
  ASSERT_EQ(ctl->SetControllerClass(Address(second)), S_OK);
  auto* impl = static_cast<generation::CGeneric*>(generic.get());
  ASSERT_NE(impl->controller(), nullptr);
  EXPECT_EQ(impl->controller()->Record(), &second);
  EXPECT_EQ(impl->controller()->SerialDevice(), u"COM3:");
  EXPECT_EQ(ctl->SetControllerClass(nullptr), E_POINTER);
  EXPECT_EQ(impl->controller(), nullptr);
}

}  // namespace

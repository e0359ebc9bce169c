// The Generic facade: forwarding, the results without a controller, and the
// exceptions to the forwarding rule.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "factory/generic.h"
#include "platform/bstr.h"

using namespace kolvane;
using kolvane::machines::MachineDefinition;
using platform::Bstr;
using platform::ComPtr;

namespace {

// Builds a facade with no controller attached; tests that need one call SetControllerClass
// themselves. The check is EXPECT_EQ because the ASSERT macros need a function that returns void,
// so a failed creation is reported but the pointer is still handed back.
ComPtr<IDefaults> NewGeneric() {
  ComPtr<IDefaults> generic;
  EXPECT_EQ(factory::CreateGeneric(nullptr, IID_IDefaults, generic.out_void()), S_OK);
  return generic;
}

// The interfaces take a record as LONG*, and this cast is how the tests pass one in. The pointer
// refers to the caller's object, so a test can later compare addresses to see which record is
// held.
LONG* Address(MachineDefinition& record) { return machines::AddressOf(&record); }

// SetControllerClass is not called here, so these are the results of a bare facade. They are not
// uniform: forwarded calls give E_FAIL, Synchronize gives E_NOTIMPL, and two queries succeed
// because they need no controller.
TEST(Generic, WithoutController) {
  ComPtr<IDefaults> generic = NewGeneric();
  Bstr text;
  EXPECT_EQ(generic->DefaultPlaneXY(text.out()), E_FAIL);
  auto gen = generic.As<IGenerate>();
  EXPECT_EQ(gen->Synchronize(text.out()), E_NOTIMPL);
  auto ctl = generic.As<IController>();
  // A non-null start value that is never dereferenced. Finding nullptr afterwards proves that the
  // facade wrote the output, which a pointer starting at nullptr could not show.
  LONG* record = reinterpret_cast<LONG*>(1);
  EXPECT_EQ(ctl->GetMachineDef(&record), S_OK);
  EXPECT_EQ(record, nullptr);
  LONG mask = 0;
  // The answer depends on the controller type passed in, not on an attached controller, so it
  // works here: type 7 gives 17, the same mask that ChannelTypesFor(7) is expected to give.
  EXPECT_EQ(ctl->GetChannelTypes(7, &mask), S_OK);
  EXPECT_EQ(mask, 17);
  // The output pointer is checked before the controller: with both missing the result is
  // E_POINTER, and with a valid pointer the same call gives E_FAIL.
  EXPECT_EQ(ctl->get_MacroTypes(nullptr), E_POINTER);
  EXPECT_EQ(ctl->get_MacroTypes(&mask), E_FAIL);
  EXPECT_EQ(ctl->get_AllowedChannelTypes(&mask), E_FAIL);
  auto ctl2 = generic.As<IController2>();
  EXPECT_EQ(ctl2->get_InteractiveUpdateStatus(&mask), E_FAIL);
  auto inter = generic.As<IInteractive>();
  double value;
  EXPECT_EQ(inter->ReadCncVar(1, &value), E_FAIL);
}

// Attaches the controller through IController2 and reads it back through both interfaces, so the
// two must lead to the same controller. A default record selects the generic class, hence 78 for
// the families; 25 is the mask that ChannelTypesFor gives for type 0.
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

// Two records are in play. SetControllerClass fixes the one that GetMachineDef reports, r1, while
// SetMachineDef hands r2 to the controller for generating text. The test keeps these two roles
// apart.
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
  // The fifth argument, 1, picks MoveString, the one template set on r2; 0 would pick
  // MoveUnprotectedString. The template holds just %x, so of the coordinates 1, 2 and 3 the text
  // shows only the first, and r1 without this template could not produce it.
  ASSERT_EQ(generic.As<IGenerate>()->MoveTo(1, 2, 3, 4, 1, move.out()), S_OK);
  EXPECT_EQ(move.str(), u"G01X1.000000");  // r2's template, test channel format
}

TEST(Generic, UpdatesNeedAllTexts) {
  ComPtr<IDefaults> generic = NewGeneric();
  MachineDefinition record;
  ASSERT_EQ(generic.As<IController>()->SetControllerClass(Address(record)), S_OK);
  auto inter = generic.As<IInteractive>();
  Bstr tool(u"3"), empty(u""), file(u"/nonexistent/x");
  // An empty text is refused just like the null one in the next call, and the position does not
  // matter: here it is the second argument, there the first.
  EXPECT_EQ(inter->UpdateToolOffset(tool.get(), empty.get(), file.get(), 0.1, 0.2), E_FAIL);
  EXPECT_EQ(inter->UpdateWorkOffset(nullptr, tool.get(), file.get(), 0, 0, 0, 0, 0, 0), E_FAIL);
  // Reading the status gives S_OK because a controller is attached; a bare facade answers E_FAIL,
  // as WithoutController shows.
  LONG status = 0;
  // Refused by the facade: the channel was not reached, so no failure status.
  EXPECT_EQ(generic.As<IController2>()->get_InteractiveUpdateStatus(&status), S_OK);
  EXPECT_EQ(status, 0);
}

// A second call replaces the controller instead of keeping the first or failing, and a call with a
// null record removes it.
TEST(Generic, SetControllerClassTwiceReplacesTheController) {
  ComPtr<IDefaults> generic = NewGeneric();
  MachineDefinition first, second;
  second.InterfaceType = 1;
  // The device name is the part before the first comma with a colon added, so this text gives
  // COM3: below. The first record has no such text, which makes the name evidence that the new
  // controller read the second record.
  second.ConnectionText = u"COM3,19200,N,8,1";
  auto ctl = generic.As<IController>();
  ASSERT_EQ(ctl->SetControllerClass(Address(first)), S_OK);
  ASSERT_EQ(ctl->SetControllerClass(Address(second)), S_OK);
  // controller() is not part of the COM interfaces, hence the cast to the concrete class that
  // CreateGeneric builds. The raw pointer owns nothing; generic keeps the object alive.
  auto* impl = static_cast<factory::CGeneric*>(generic.get());
  ASSERT_NE(impl->controller(), nullptr);
  EXPECT_EQ(impl->controller()->Record(), &second);
  EXPECT_EQ(impl->controller()->SerialDevice(), u"COM3:");
  // The null record is reported as an error, yet the call still has an effect: the controller
  // attached before is gone afterwards.
  EXPECT_EQ(ctl->SetControllerClass(nullptr), E_POINTER);
  EXPECT_EQ(impl->controller(), nullptr);
}

// Each facade method reaches the controller operation of the same name with its
// arguments in order: the facade's text equals the text of a twin controller that
// is called directly with the same (deliberately unequal) arguments.
TEST(Generic, MethodsForwardTheirArgumentsInOrder) {
  // Two separate records with equal contents, so the controllers produce comparable text without
  // sharing a record. They are declared before the facade and the twin, and therefore outlive
  // both.
  MachineDefinition record, twinRecord;
  for (MachineDefinition* r : {&record, &twinRecord}) {
    r->MachineID = 3;
    r->Units = 1;
    r->MacroType = 2;
    // The templates start with different letters (P, U, M, XY), so a call that picked the wrong
    // one would show in the text even if its numbers were right.
    r->MoveString = u"P X%xY%yZ%zF%v";
    r->MoveUnprotectedString = u"U X%xY%yZ%zF%v";
    r->ReqMeasString = u"M X%xY%yZ%zI%iJ%jK%kF%fP%p";
    r->ReqMeasStringXY = u"XY R%rA%a";
    r->UnlockTable2 = u"M13";
    r->NumberJoints = 2;
  }
  ComPtr<IDefaults> generic = NewGeneric();
  ASSERT_EQ(generic.As<IController>()->SetControllerClass(Address(record)), S_OK);
  // The twin is a plain CController, so the texts can agree only while the facade's record also
  // selects that class. Being built already, it needs just SetMachineDef, whereas the facade needs
  // SetControllerClass to construct its controller.
  generation::CController twin;
  ASSERT_EQ(twin.SetMachineDef(Address(twinRecord)), S_OK);
  // Further interfaces of the same object, so the rows below reach the one controller attached
  // above, whichever interface they use.
  auto gen = generic.As<IGenerate>();
  auto gen2 = generic.As<IGenerate2>();
  Bstr a(u"AAA"), b(u"BBB");
  // Nine different numbers, so swapped arrays or coordinates change the text. They do not describe
  // a real arc: the start lies √50 from the centre and the end √27. They serve to test forwarding
  // alone.
  double start[] = {1, 2, 3}, centre[] = {4, 6, 8}, end[] = {7, 9, 11};

  using FacadeOp = std::function<HRESULT(BSTR*)>;
  using DirectOp = std::function<HRESULT(generation::CController&, BSTR*)>;
  // A row holds the same call twice, once for the facade, which takes BSTR texts, and once for the
  // twin, which takes UTF-16 literals. When adding a row, keep the arguments of both sides
  // identical and neighbouring ones unequal.
  struct Case {
    const char* name;
    FacadeOp facade;
    DirectOp direct;
  };
  using C = generation::CController&;
  const Case cases[] = {
      {"ToolOffset", [&](BSTR* o) { return generic->DefaultToolOffset(5, 1, 100, 200, o); },
       [](C c, BSTR* o) { return c.DefaultToolOffset(5, 1, 100, 200, o); }},
      {"LoadProbe", [&](BSTR* o) { return generic->DefaultLoadProbe(7, o); },
       [](C c, BSTR* o) { return c.DefaultLoadProbe(7, o); }},
      {"ProgId", [&](BSTR* o) { return generic->DefaultProgId(Bstr(u"O12").get(), o); },
       [](C c, BSTR* o) { return c.DefaultProgId(u"O12", o); }},
      {"MoveRotary", [&](BSTR* o) { return generic->DefaultMoveRotary(1, o); },
       [](C c, BSTR* o) { return c.DefaultMoveRotary(1, o); }},
      {"EndProgram", [&](BSTR* o) { return generic->DefaultEndProgram(o); },
       [](C c, BSTR* o) { return c.DefaultEndProgram(o); }},
      {"PlaneXY", [&](BSTR* o) { return generic->DefaultPlaneXY(o); }, [](C c, BSTR* o) { return c.DefaultPlaneXY(o); }},
      {"PlaneXZ", [&](BSTR* o) { return generic->DefaultPlaneXZ(o); }, [](C c, BSTR* o) { return c.DefaultPlaneXZ(o); }},
      {"PlaneYZ", [&](BSTR* o) { return generic->DefaultPlaneYZ(o); }, [](C c, BSTR* o) { return c.DefaultPlaneYZ(o); }},
      {"WorkOffsetName", [&](BSTR* o) { return generic->DefaultWorkOffsetName(a.get(), o); },
       [](C c, BSTR* o) { return c.DefaultWorkOffsetName(u"AAA", o); }},
      {"TempComp", [&](BSTR* o) { return generic->DefaultTempComp(Bstr(u"20 C").get(), o); },
       [](C c, BSTR* o) { return c.DefaultTempComp(u"20 C", o); }},
      {"OutputStoredPointBC", [&](BSTR* o) { return gen->OutputStoredPointBC(7, -9, 2, o); },
       [](C c, BSTR* o) { return c.OutputStoredPointBC(7, -9, 2, o); }},
      {"Evaluate", [&](BSTR* o) { return gen->Evaluate(7, -9, o); }, [](C c, BSTR* o) { return c.Evaluate(7, -9, o); }},
      {"AlignmentID", [&](BSTR* o) { return gen->AlignmentID(7, -9, o); },
       [](C c, BSTR* o) { return c.AlignmentID(7, -9, o); }},
      {"ProgramName", [&](BSTR* o) { return gen->ProgramName(a.get(), o); },
       [](C c, BSTR* o) { return c.ProgramName(u"AAA", o); }},
      {"ProgramNumber", [&](BSTR* o) { return gen->ProgramNumber(12, o); },
       [](C c, BSTR* o) { return c.ProgramNumber(12, o); }},
      {"ProbeRadiusID", [&](BSTR* o) { return gen->ProbeRadiusID(a.get(), b.get(), o); },
       [](C c, BSTR* o) { return c.ProbeRadiusID(u"AAA", u"BBB", o); }},
      {"ProgramHeader", [&](BSTR* o) { return gen->ProgramHeader(a.get(), b.get(), o); },
       [](C c, BSTR* o) { return c.ProgramHeader(u"AAA", u"BBB", o); }},
      {"Comment", [&](BSTR* o) { return gen->Comment(a.get(), o); }, [](C c, BSTR* o) { return c.Comment(u"AAA", o); }},
      {"UpdateLineTerminator", [&](BSTR* o) { return gen->UpdateLineTerminator(Bstr(u"A\r\n").get(), o); },
       [](C c, BSTR* o) { return c.UpdateLineTerminator(u"A\r\n", o); }},
      {"CircularMove", [&](BSTR* o) { return gen->CircularMove(3, start, centre, end, -2, 150.0, o); },
       [&](C c, BSTR* o) { return c.CircularMove(3, start, centre, end, -2, 150.0, o); }},
      {"MoveWrist", [&](BSTR* o) { return gen->MoveWrist(10, 20, o); }, [](C c, BSTR* o) { return c.MoveWrist(10, 20, o); }},
      {"MoveTable", [&](BSTR* o) { return gen->MoveTable(-90, 5, o); }, [](C c, BSTR* o) { return c.MoveTable(-90, 5, o); }},
      {"MoveTables", [&](BSTR* o) { return gen->MoveTables(-90, 5, 1, o); },
       [](C c, BSTR* o) { return c.MoveTables(-90, 5, 1, o); }},
      {"SetLocalVariable", [&](BSTR* o) { return gen->SetLocalVariable(500, 1.5, o); },
       [](C c, BSTR* o) { return c.SetLocalVariable(500, 1.5, o); }},
      {"IncrLocalVariable", [&](BSTR* o) { return gen->IncrLocalVariable(500, o); },
       [](C c, BSTR* o) { return c.IncrLocalVariable(500, o); }},
      {"WaitLocalVariableZero", [&](BSTR* o) { return gen->WaitLocalVariableZero(500, o); },
       [](C c, BSTR* o) { return c.WaitLocalVariableZero(500, o); }},
      {"MoveTo protected", [&](BSTR* o) { return gen->MoveTo(1, 2, 3, 4, 1, o); },
       [](C c, BSTR* o) { return c.MoveTo(1, 2, 3, 4, 1, o); }},
      {"MoveTo unprotected", [&](BSTR* o) { return gen->MoveTo(1, 2, 3, 4, 0, o); },
       [](C c, BSTR* o) { return c.MoveTo(1, 2, 3, 4, 0, o); }},
      {"Measure", [&](BSTR* o) { return gen->Measure(1, 2, 3, 0.6, 0, 0.8, 10, 0.5, 0.25, 0, o); },
       [](C c, BSTR* o) { return c.Measure(1, 2, 3, 0.6, 0, 0.8, 10, 0.5, 0.25, 0, o); }},
      {"Measure XY", [&](BSTR* o) { return gen->Measure(1, 2, 3, 3, 4, 0, 10, 0.5, 0.25, 2, o); },
       [](C c, BSTR* o) { return c.Measure(1, 2, 3, 3, 4, 0, 10, 0.5, 0.25, 2, o); }},
      {"PromptTraceField", [&](BSTR* o) { return gen->PromptTraceField(a.get(), 7, -9, o); },
       [](C c, BSTR* o) { return c.PromptTraceField(u"AAA", 7, -9, o); }},
      {"MeasureEdgeSurface", [&](BSTR* o) { return gen2->MeasureEdgeSurface(1, 2, 3, 0.6, 0, 0.8, 10, 0.5, 0.25, 0, o); },
       [](C c, BSTR* o) { return c.MeasureEdgeSurface(1, 2, 3, 0.6, 0, 0.8, 10, 0.5, 0.25, 0, o); }},
      {"MeasureEdge", [&](BSTR* o) { return gen2->MeasureEdge(1, 2, 3, 0.6, 0, 0.8, 10, 0.5, 0.25, 0, o); },
       [](C c, BSTR* o) { return c.MeasureEdge(1, 2, 3, 0.6, 0, 0.8, 10, 0.5, 0.25, 0, o); }},
  };
  // The rows run in table order on the same two controllers. Both sides make the same calls in the
  // same sequence, so any state a call leaves behind is the same on either side.
  for (const Case& c : cases) {
    Bstr viaFacade, direct;
    const HRESULT facadeResult = c.facade(viaFacade.out());
    EXPECT_EQ(facadeResult, c.direct(twin, direct.out())) << c.name;
    // Equality alone would let a row pass when both sides fail alike with empty texts, so success
    // is required as well.
    EXPECT_EQ(facadeResult, S_OK) << c.name;
    EXPECT_EQ(viaFacade.str(), direct.str()) << c.name;
  }

  // Numeric outputs keep their order too.
  UINT facadeValues[4] = {}, directValues[4] = {};
  double facadeExpected = 0, directExpected = 0;
  EXPECT_EQ(generic->DefaultUnits(1, &facadeValues[0], &facadeExpected, &facadeValues[1]), S_OK);
  EXPECT_EQ(twin.DefaultUnits(1, &directValues[0], &directExpected, &directValues[1]), S_OK);
  // An exact comparison of doubles fits here, because the facade should hand the twin's value
  // through unchanged, with no arithmetic of its own.
  EXPECT_EQ(facadeExpected, directExpected);
  // The outputs go to consecutive slots, so if the facade swapped two of them, their values would
  // land at different indexes than in the twin's array.
  EXPECT_EQ(generic->DefaultToolCompensationAddress(2, &facadeValues[0], &facadeValues[1], &facadeValues[2],
                                                    &facadeValues[3]),
            S_OK);
  EXPECT_EQ(twin.DefaultToolCompensationAddress(2, &directValues[0], &directValues[1], &directValues[2],
                                                &directValues[3]),
            S_OK);
  // Copied into vectors because == on plain arrays compares addresses, not contents; gtest also
  // prints the elements when they differ.
  EXPECT_EQ(std::vector<UINT>(facadeValues, facadeValues + 4), std::vector<UINT>(directValues, directValues + 4));
  LONG facadeOffsets[6] = {}, directOffsets[6] = {};
  // The same slot scheme for six outputs, with the offset name passed as a BSTR here and as a
  // literal to the twin. The temporary Bstr lives until the end of the full expression, so its
  // text stays valid during the call.
  EXPECT_EQ(gen->WorkOffsetAddresses(Bstr(u"G55").get(), &facadeOffsets[0], &facadeOffsets[1], &facadeOffsets[2],
                                     &facadeOffsets[3], &facadeOffsets[4], &facadeOffsets[5]),
            S_OK);
  EXPECT_EQ(twin.WorkOffsetAddresses(u"G55", &directOffsets[0], &directOffsets[1], &directOffsets[2],
                                     &directOffsets[3], &directOffsets[4], &directOffsets[5]),
            S_OK);
  EXPECT_EQ(std::vector<LONG>(facadeOffsets, facadeOffsets + 6), std::vector<LONG>(directOffsets, directOffsets + 6));
}

}  // namespace

// Proves the member order of every interface: each member's vtable slot, read from
// its member-function pointer under the Itanium C++ ABI, must be its declared place
// after IUnknown's three (or IDispatch's seven) members.
#include <gtest/gtest.h>

#include <cstring>

#include "contract/interfaces.h"

namespace {

// Reads a member's vtable index out of its member-function pointer. A pointer to a virtual member
// holds one plus the byte offset of its vtable entry, and a pointer to a plain member holds the
// function's address. With 8-byte pointers slot 3 is stored as 25, and (25 - 1) / 8 gives 3 back.
// No object is made and nothing is called, so a pure interface can be measured.
template <class F>
long SlotOf(F member) {
  // The ABI's pair of words: code, then adjustment of this. A compiler that represents member
  // pointers another way stops here instead of yielding meaningless slots.
  static_assert(sizeof(F) == 2 * sizeof(void*));
  struct {
    uintptr_t ptr;
    ptrdiff_t adj;
  } raw;
  // A member pointer cannot be cast to an integer, so its bytes are copied into a struct of the
  // same size.
  std::memcpy(&raw, &member, sizeof raw);
  // An even value is a function address. No list starts below slot 0, so -1 matches no expected
  // slot and the member shows up as a failure.
  if ((raw.ptr & 1) == 0) return -1;  // not virtual
  return static_cast<long>((raw.ptr - 1) / sizeof(void*));
}

// Takes the name and the pointer from one token, so a failure names the member that was measured.
// The member must not be overloaded, because SlotOf deduces its type from &I::m alone.
#define SLOT(I, m) {#m, SlotOf(&I::m)}

struct Member {
  const char* name;
  long slot;
};

// Expects the members at consecutive slots from first on, so the list has to follow the
// declaration order without gaps: first = 3 with two members expects 3 and 4. The checks go on
// after a mismatch, so two swapped members give two failures, while one inserted early shifts
// every later one. A new member needs its own entry to be checked.
void ExpectOrder(const char* iface, std::initializer_list<Member> members, long first) {
  long expected = first;
  for (const Member& m : members) {
    EXPECT_EQ(m.slot, expected) << iface << "::" << m.name;
    ++expected;
  }
}

TEST(VtableLayout, IUnknownAndIDispatch) {
  // The member itself: Windows' IUnknown adds a QueryInterface template beside it.
  using QueryInterfaceMember = HRESULT (STDMETHODCALLTYPE IUnknown::*)(REFIID, void**);
  // The cast picks one signature; SlotOf's deduction could not choose between the member and a
  // template of the same name.
  ExpectOrder("IUnknown",
              {{"QueryInterface", SlotOf(static_cast<QueryInterfaceMember>(&IUnknown::QueryInterface))},
               SLOT(IUnknown, AddRef), SLOT(IUnknown, Release)},
              0);
  // These four fill slots 3 to 6 behind IUnknown's 0 to 2, which is why interfaces built on
  // IDispatch start at 7 below.
  ExpectOrder("IDispatch", {SLOT(IDispatch, GetTypeInfoCount), SLOT(IDispatch, GetTypeInfo),
                            SLOT(IDispatch, GetIDsOfNames), SLOT(IDispatch, Invoke)}, 3);
  ExpectOrder("IClassFactory", {SLOT(IClassFactory, CreateInstance), SLOT(IClassFactory, LockServer)}, 3);
}

TEST(VtableLayout, IDefaults) {
  // The 32 members take slots 3 to 34. Compiled callers reach a method by its slot number, so
  // moving one line of the declaration would send their calls to another method.
  ExpectOrder("IDefaults",
              {SLOT(IDefaults, DefaultProbeRadiusAddress), SLOT(IDefaults, DefaultProtectedBCMoveXYZ),
               SLOT(IDefaults, DefaultWorkOffsetString), SLOT(IDefaults, DefaultInchMMTest),
               SLOT(IDefaults, DefaultEnableProbe), SLOT(IDefaults, DefaultDisableProbe),
               SLOT(IDefaults, DefaultToolOffset), SLOT(IDefaults, DefaultLoadProbe),
               SLOT(IDefaults, DefaultProgramSetup), SLOT(IDefaults, DefaultProgId),
               SLOT(IDefaults, DefaultMoveRotary), SLOT(IDefaults, DefaultMeasurePointBCTP),
               SLOT(IDefaults, DefaultMeasurementAddress), SLOT(IDefaults, DefaultEndProgram),
               SLOT(IDefaults, DefaultExecuteEnd), SLOT(IDefaults, DefaultWorkOffset),
               SLOT(IDefaults, DefaultUnprotectedBCMoveXYZ), SLOT(IDefaults, DefaultCWCircularBCMoveXYZ),
               SLOT(IDefaults, DefaultCCWCircularBCMoveXYZ), SLOT(IDefaults, DefaultPlaneXY),
               SLOT(IDefaults, DefaultPlaneXZ), SLOT(IDefaults, DefaultPlaneYZ),
               SLOT(IDefaults, DefaultWorkOffsetName), SLOT(IDefaults, DefaultUnits),
               SLOT(IDefaults, DefaultMeasurePointBCTPXY), SLOT(IDefaults, DefaultMeasurePointBCTPZ),
               SLOT(IDefaults, DefaultVariablesAddressRange), SLOT(IDefaults, DefaultInterfaceConnection),
               SLOT(IDefaults, DefaultToolCompensationAddress), SLOT(IDefaults, DefaultPrecision),
               SLOT(IDefaults, DefaultProgramFinish), SLOT(IDefaults, DefaultTempComp)},
              3);
}

TEST(VtableLayout, IControllerAndIController2) {
  ExpectOrder("IController",
              {SLOT(IController, SetMachineDef), SLOT(IController, SetControllerClass), SLOT(IController, SetChannel),
               SLOT(IController, get_MacroTypes), SLOT(IController, put_MacroType), SLOT(IController, get_ProbingAxes),
               SLOT(IController, get_AllowedChannelTypes), SLOT(IController, GetChannelTypes),
               SLOT(IController, GetMachineDef), SLOT(IController, GetControllerClass)},
              3);
  // IController2 reaches IController's members in the same slots, then its own.
  ExpectOrder("IController2", {SLOT(IController2, SetMachineDef), SLOT(IController2, SetControllerClass)}, 3);
  // Pins the last inherited member, the tenth after IUnknown's three; the next slot, 13, is then
  // the first of IController2's own.
  EXPECT_EQ(SlotOf(&IController2::GetControllerClass), 12);
  ExpectOrder("IController2",
              {SLOT(IController2, GetAxesMap), SLOT(IController2, ClearIndex), SLOT(IController2, get_RunningInterfac),
               SLOT(IController2, put_RunningInterfac), SLOT(IController2, get_InteractiveUpdateStatus),
               SLOT(IController2, put_InteractiveUpdateStatus)},
              13);
}

TEST(VtableLayout, IInteractiveIGenerateIGenerate2IMakeCtrlr) {
  ExpectOrder("IInteractive",
              {SLOT(IInteractive, UpdateWorkOffset), SLOT(IInteractive, UpdateToolOffset), SLOT(IInteractive, WriteCncVar),
               SLOT(IInteractive, ReadCncVar), SLOT(IInteractive, get_LiveUpdate), SLOT(IInteractive, put_LiveUpdate)},
              3);
  ExpectOrder("IGenerate",
              {SLOT(IGenerate, Comment), SLOT(IGenerate, OutputStoredPointBC), SLOT(IGenerate, Evaluate),
               SLOT(IGenerate, UpdateLineTerminator), SLOT(IGenerate, ProgramName), SLOT(IGenerate, ProgramNumber),
               SLOT(IGenerate, ProbeRadiusID), SLOT(IGenerate, AlignmentID), SLOT(IGenerate, ProgramHeader),
               SLOT(IGenerate, Synchronize), SLOT(IGenerate, CircularMove), SLOT(IGenerate, MoveWrist),
               SLOT(IGenerate, WorkOffsetAddresses), SLOT(IGenerate, SetLocalVariable),
               SLOT(IGenerate, IncrLocalVariable), SLOT(IGenerate, WaitLocalVariableZero),
               SLOT(IGenerate, IncludeUtilMacros), SLOT(IGenerate, DropIsNeeded), SLOT(IGenerate, PointReturnType),
               SLOT(IGenerate, MoveTo), SLOT(IGenerate, Measure), SLOT(IGenerate, MakeProbingMacros),
               SLOT(IGenerate, MeasureIntoPartNeeded), SLOT(IGenerate, PromptTraceField), SLOT(IGenerate, MoveTable),
               SLOT(IGenerate, MoveTables)},
              3);
  // Starts at 3 and not at 29, one past IGenerate's last slot: unlike IController2, this interface
  // must sit directly on IUnknown and not extend its near namesake.
  ExpectOrder("IGenerate2",
              {SLOT(IGenerate2, get_LoadProbeString), SLOT(IGenerate2, get_ProgramStartString),
               SLOT(IGenerate2, get_EnableProbeString), SLOT(IGenerate2, MeasureEdgeSurface),
               SLOT(IGenerate2, MeasureEdge)},
              3);
  ExpectOrder("IMakeCtrlr", {SLOT(IMakeCtrlr, GetController), SLOT(IMakeCtrlr, GetControllerById)}, 3);
}

TEST(VtableLayout, OnlineAndSinkInterfaces) {
  // The first slot of 7 requires IDispatch as the base, as for IAppSink below; the other
  // interfaces in this test start at 3.
  ExpectOrder("IProgSink",
              {SLOT(IProgSink, put_PartProgram), SLOT(IProgSink, Shutdown), SLOT(IProgSink, put_ParentMachine),
               SLOT(IProgSink, get_EventStatus), SLOT(IProgSink, put_EventStatus)},
              7);
  ExpectOrder("IFocas",
              {SLOT(IFocas, Connect), SLOT(IFocas, Disconnect), SLOT(IFocas, GetStatInfo), SLOT(IFocas, ReadMacroString),
               SLOT(IFocas, ReadMacroVariable), SLOT(IFocas, FanucToDouble), SLOT(IFocas, StringToFanuc),
               SLOT(IFocas, ReadMacroVariableDbl), SLOT(IFocas, DoubleToFanuc), SLOT(IFocas, WriteMacroVariable),
               SLOT(IFocas, WriteMacroVariableDbl), SLOT(IFocas, StartDownload), SLOT(IFocas, EndDownload),
               SLOT(IFocas, WriteDownloadLine), SLOT(IFocas, get_ConnectStatus)},
              3);
  ExpectOrder("IInterfac",
              {SLOT(IInterfac, SetBaseAddresses), SLOT(IInterfac, SetAxesMap), SLOT(IInterfac, GetStatus),
               SLOT(IInterfac, CheckProbeSeated), SLOT(IInterfac, ResetCnc), SLOT(IInterfac, SetMoveSpeed),
               SLOT(IInterfac, SetTouchSpeed), SLOT(IInterfac, Move), SLOT(IInterfac, MoveRotaryTable),
               SLOT(IInterfac, MoveWrist), SLOT(IInterfac, SetRotarySpeed), SLOT(IInterfac, Measure),
               SLOT(IInterfac, GetRotaryTablePosition), SLOT(IInterfac, StopProbe), SLOT(IInterfac, GetLastHitPosition),
               SLOT(IInterfac, ResetHitFlag), SLOT(IInterfac, GetLastProbingVector), SLOT(IInterfac, GetPosition),
               SLOT(IInterfac, ReqPosition), SLOT(IInterfac, ExitMonitor), SLOT(IInterfac, InitializeData),
               SLOT(IInterfac, get_Opcodei), SLOT(IInterfac, put_Opcodei), SLOT(IInterfac, get_LastOp),
               SLOT(IInterfac, put_LastOp), SLOT(IInterfac, get_CmdStatus), SLOT(IInterfac, put_CmdStatus)},
              3);
  ExpectOrder("ITcpClient",
              {SLOT(ITcpClient, Connect), SLOT(ITcpClient, Disconnect), SLOT(ITcpClient, GetResponse),
               SLOT(ITcpClient, GetCommand), SLOT(ITcpClient, get_ConnectStatus)},
              3);
  ExpectOrder("ICncAutomation",
              {SLOT(ICncAutomation, put_ProgramState), SLOT(ICncAutomation, put_Error), SLOT(ICncAutomation, put_Result)}, 3);
  ExpectOrder("IAppSink",
              {SLOT(IAppSink, Attach), SLOT(IAppSink, CancelExecution), SLOT(IAppSink, get_TerminationStatus)}, 7);
}

// Both sides of an interface call lay these types out on their own, so the sizes must agree
// exactly. The values of 24 hold for 64-bit pointers.
TEST(VtableLayout, AbiTypeSizes) {
  EXPECT_EQ(sizeof(HRESULT), 4u);
  // Four bytes even where the platform's own long has eight, as on 64-bit Linux.
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(SHORT), 2u);
  EXPECT_EQ(sizeof(GUID), 16u);
  // Eight bytes of type tag and reserved words, then a 16-byte union, which has room for two
  // pointers.
  EXPECT_EQ(sizeof(VARIANT), 24u);
  EXPECT_EQ(offsetof(VARIANT, dblVal), 8u);
  // Two pointers and two 4-byte counts: 8 + 8 + 4 + 4.
  EXPECT_EQ(sizeof(DISPPARAMS), 24u);
}

}  // namespace

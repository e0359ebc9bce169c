// The interfaces a host calls to generate a program, declared as a host on POSIX
// declares them from the type library: member order and parameter types only.
#pragma once

#include "../module/abi_consumer_host.h"

namespace host {

using BSTR = char16_t*;
using LONG = int32_t;
using UINT = uint32_t;

// The initialiser follows the GUID layout: one 32-bit part, two 16-bit parts, then eight single
// bytes. IID_IMakeCtrlr therefore reads 34EDD2A3-257E-488F-970B-E3AFD2331BE4 in the usual
// notation. QueryInterface compares all 16 bytes, so one wrong digit makes a request fail at run
// time, not at compile time.
constexpr GUID IID_IMakeCtrlr = {0x34EDD2A3, 0x257E, 0x488F, {0x97, 0x0B, 0xE3, 0xAF, 0xD2, 0x33, 0x1B, 0xE4}};
constexpr GUID IID_IDefaults = {0xF117B6CB, 0x31E5, 0x4F5A, {0xB3, 0x3E, 0xA6, 0x97, 0xE0, 0x00, 0x16, 0xA5}};
constexpr GUID IID_IGenerate = {0xCFFAC5E9, 0x6059, 0x4FBC, {0x99, 0xC8, 0x9B, 0xD0, 0x9A, 0x33, 0xC0, 0xFD}};
constexpr GUID IID_IGenerate2 = {0x6E2EEAD8, 0x3544, 0x4A4E, {0x87, 0x85, 0xBB, 0xB8, 0xAB, 0x1C, 0x3B, 0x63}};

// Each method takes the next slot of the virtual table after the three of IUnknown, so
// DefaultProbeRadiusAddress is the fourth entry. The binary call uses the slot number and not the
// name: inserting, removing or moving a line sends the calls below it to other methods without a
// compile error.
struct IDefaults : IUnknown {
  virtual HRESULT DefaultProbeRadiusAddress(int32_t*) = 0;
  // A BSTR* in last place returns a string that the caller then owns and releases with
  // SysFreeString.
  virtual HRESULT DefaultProtectedBCMoveXYZ(BSTR*) = 0;
  virtual HRESULT DefaultWorkOffsetString(BSTR*) = 0;
  virtual HRESULT DefaultInchMMTest(BSTR*) = 0;
  virtual HRESULT DefaultEnableProbe(BSTR*) = 0;
  virtual HRESULT DefaultDisableProbe(BSTR*) = 0;
  virtual HRESULT DefaultToolOffset(int32_t, int32_t, int32_t, int32_t, BSTR*) = 0;
  virtual HRESULT DefaultLoadProbe(int32_t, BSTR*) = 0;
  virtual HRESULT DefaultProgramSetup(BSTR*) = 0;
  // A BSTR by value is input and stays the caller's; the BSTR* after it takes the result.
  virtual HRESULT DefaultProgId(BSTR, BSTR*) = 0;
  virtual HRESULT DefaultMoveRotary(int32_t, BSTR*) = 0;
  virtual HRESULT DefaultMeasurePointBCTP(BSTR*) = 0;
  virtual HRESULT DefaultMeasurementAddress(UINT*, UINT*, UINT*) = 0;
  virtual HRESULT DefaultEndProgram(BSTR*) = 0;
  virtual HRESULT DefaultExecuteEnd(BSTR*) = 0;
  virtual HRESULT DefaultWorkOffset(BSTR*) = 0;
  virtual HRESULT DefaultUnprotectedBCMoveXYZ(BSTR*) = 0;
  virtual HRESULT DefaultCWCircularBCMoveXYZ(BSTR*) = 0;
  virtual HRESULT DefaultCCWCircularBCMoveXYZ(BSTR*) = 0;
  virtual HRESULT DefaultPlaneXY(BSTR*) = 0;
  virtual HRESULT DefaultPlaneXZ(BSTR*) = 0;
  virtual HRESULT DefaultPlaneYZ(BSTR*) = 0;
  virtual HRESULT DefaultWorkOffsetName(BSTR, BSTR*) = 0;
  // The output widths differ: a UINT takes 4 bytes and a double 8, so exchanging two of these
  // pointers would let the callee write past the smaller variable.
  virtual HRESULT DefaultUnits(LONG, UINT*, double*, UINT*) = 0;
  virtual HRESULT DefaultMeasurePointBCTPXY(BSTR*) = 0;
  virtual HRESULT DefaultMeasurePointBCTPZ(BSTR*) = 0;
  virtual HRESULT DefaultVariablesAddressRange(LONG*, LONG*) = 0;
  virtual HRESULT DefaultInterfaceConnection(BSTR*) = 0;
  virtual HRESULT DefaultToolCompensationAddress(int32_t, UINT*, UINT*, UINT*, UINT*) = 0;
  virtual HRESULT DefaultPrecision(UINT*, UINT*) = 0;
  virtual HRESULT DefaultProgramFinish(BSTR*) = 0;
  virtual HRESULT DefaultTempComp(BSTR, BSTR*) = 0;
};

// The host starts here: it asks for a controller and gets an IDefaults with a reference of its
// own, from which IGenerate and IGenerate2 are reached by QueryInterface. An id that is not stored
// gives E_FAIL and leaves the out pointer unwritten, so set it to null before the call.
struct IMakeCtrlr : IUnknown {
  virtual HRESULT GetController(LONG* record, IDefaults** out) = 0;
  virtual HRESULT GetControllerById(LONG id, IDefaults** out) = 0;
};

struct IGenerate : IUnknown {
  virtual HRESULT Comment(BSTR, BSTR*) = 0;
  // The numbers are echoed into the block: high 3, low 1 and index 0 on machine 7 give a line
  // starting DPRNT[10*7*3*1*0.
  virtual HRESULT OutputStoredPointBC(LONG high, LONG low, int32_t index, BSTR*) = 0;
  virtual HRESULT Evaluate(LONG high, LONG low, BSTR*) = 0;
  // Returns a second string and leaves the first to the caller, so both exist after the call.
  virtual HRESULT UpdateLineTerminator(BSTR, BSTR*) = 0;
  virtual HRESULT ProgramName(BSTR, BSTR*) = 0;
  virtual HRESULT ProgramNumber(int32_t, BSTR*) = 0;
  virtual HRESULT ProbeRadiusID(BSTR, BSTR, BSTR*) = 0;
  virtual HRESULT AlignmentID(int32_t, int32_t, BSTR*) = 0;
  virtual HRESULT ProgramHeader(BSTR, BSTR, BSTR*) = 0;
  virtual HRESULT Synchronize(BSTR*) = 0;
  virtual HRESULT CircularMove(uint32_t, double*, double*, double*, LONG, double, BSTR*) = 0;
  virtual HRESULT MoveWrist(double, double, BSTR*) = 0;
  virtual HRESULT WorkOffsetAddresses(BSTR, LONG*, LONG*, LONG*, LONG*, LONG*, LONG*) = 0;
  virtual HRESULT SetLocalVariable(LONG, double, BSTR*) = 0;
  virtual HRESULT IncrLocalVariable(LONG, BSTR*) = 0;
  virtual HRESULT WaitLocalVariableZero(LONG, BSTR*) = 0;
  virtual HRESULT IncludeUtilMacros(LONG) = 0;
  virtual HRESULT DropIsNeeded(LONG*) = 0;
  virtual HRESULT PointReturnType(int32_t*) = 0;
  // A nonzero isProtected selects the machine's MoveString, as the G65P9810 lines in
  // model_host_test.cpp show.
  virtual HRESULT MoveTo(double x, double y, double z, double speed, LONG isProtected, BSTR*) = 0;
  virtual HRESULT Measure(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit,
                          double retract, int32_t measType, BSTR*) = 0;
  virtual HRESULT MakeProbingMacros(BSTR, BSTR, BSTR, BSTR, BSTR, BSTR) = 0;
  virtual HRESULT MeasureIntoPartNeeded(LONG*) = 0;
  virtual HRESULT PromptTraceField(BSTR, LONG, LONG, BSTR*) = 0;
  virtual HRESULT MoveTable(double, double, BSTR*) = 0;
  virtual HRESULT MoveTables(double, double, int32_t, BSTR*) = 0;
};

// Has its own IID and a reference to be released separately, although the same controller object
// answers for it.
struct IGenerate2 : IUnknown {
  virtual HRESULT get_LoadProbeString(BSTR*) = 0;
  virtual HRESULT get_ProgramStartString(BSTR*) = 0;
  virtual HRESULT get_EnableProbeString(BSTR*) = 0;
  // Has the same parameter list as MeasureEdge, so swapping the two lines would compile and call
  // the wrong one.
  virtual HRESULT MeasureEdgeSurface(double, double, double, double, double, double, double, double, double, int32_t,
                                     BSTR*) = 0;
  virtual HRESULT MeasureEdge(double, double, double, double, double, double, double, double, double, int32_t,
                              BSTR*) = 0;
};

}  // namespace host

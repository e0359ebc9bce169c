// CGeneric: the Generic COM object. It owns one controller (built by
// SetControllerClass from the record's controller type) and forwards every method
// of its interfaces to the controller operation of the same name; while it has no
// controller those methods answer E_FAIL.
#pragma once

#include <memory>
#include <span>

#include "generation/controller.h"
#include "contract/interfaces.h"
#include "platform/com_object.h"

// An in-process interface of the Generic object, not part of the type library: the
// factory hands over a record that the object then owns, so that a record loaded by
// machine id lives as long as the controller built from it.
inline constexpr IID IID_IGenericRecordOwner = {
    0x5B0E8A31, 0x7C2D, 0x4E9A, {0x9F, 0x61, 0x2A, 0x4C, 0x0B, 0x7E, 0x33, 0xD5}};
// Passes a plain C++ pointer between caller and object, so both must use the same record layout
// and the same allocator. In CGeneric the pointer is taken over only on success, and an adopted
// record is also freed when a later adoption replaces it.
struct IGenericRecordOwner : IUnknown {
  // Takes ownership of record (allocated with new); it is freed with the object.
  virtual HRESULT STDMETHODCALLTYPE AdoptRecord(kolvane::machines::MachineDefinition* record) = 0;
};
// Ties the interface type to its IID, which lets the table in CGeneric::Interfaces name the
// interface by type alone.
KV_DECLARE_IID(IGenericRecordOwner, IID_IGenericRecordOwner);

namespace kolvane::factory {

// QueryInterface, AddRef and Release are not implemented here, so the class stays abstract and
// objects come from CreateGeneric, whose platform helper has to supply them. IController is
// reached only through IController2; listing it as a second base would make conversions to it
// ambiguous. The class takes no lock, and SetControllerClass deletes the controller, so that call
// must not overlap a forwarded one.
class CGeneric : public IDefaults,
                 public IController2,
                 public IInteractive,
                 public IGenerate,
                 public IGenerate2,
                 public IGenericRecordOwner {
 public:
  CGeneric();
  ~CGeneric();

  // Static, so the table can be read without an object.
  static std::span<const platform::InterfaceEntry> Interfaces();

  // The controller in use, or nullptr (for tests and tools inside the library).
  generation::CController* controller() const { return controller_.get(); }

  // IDefaults
  HRESULT STDMETHODCALLTYPE DefaultProbeRadiusAddress(INT* pVal) override;
  // These methods override interface methods, so their vtable slots come from the interfaces, and
  // the order of the declarations in this class does not matter to COM clients.
  HRESULT STDMETHODCALLTYPE DefaultProtectedBCMoveXYZ(BSTR* pMove) override;
  // Without a controller the output is left unwritten, so a caller must look at the HRESULT before
  // it reads or frees the string. By COM convention a returned BSTR belongs to the caller.
  HRESULT STDMETHODCALLTYPE DefaultWorkOffsetString(BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultInchMMTest(BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultEnableProbe(BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultDisableProbe(BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultLoadProbe(INT toolNumber, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultProgramSetup(BSTR* pResult) override;
  // The incoming prgid stays the caller's property, as is usual for BSTR inputs; nothing in this
  // class frees it.
  HRESULT STDMETHODCALLTYPE DefaultProgId(BSTR prgid, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultMoveRotary(INT axisID, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultMeasurePointBCTP(BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) override;
  HRESULT STDMETHODCALLTYPE DefaultEndProgram(BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultExecuteEnd(BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultWorkOffset(BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultUnprotectedBCMoveXYZ(BSTR* pMove) override;
  HRESULT STDMETHODCALLTYPE DefaultCWCircularBCMoveXYZ(BSTR* pMove) override;
  HRESULT STDMETHODCALLTYPE DefaultCCWCircularBCMoveXYZ(BSTR* pMove) override;
  HRESULT STDMETHODCALLTYPE DefaultPlaneXY(BSTR* setting) override;
  HRESULT STDMETHODCALLTYPE DefaultPlaneXZ(BSTR* setting) override;
  HRESULT STDMETHODCALLTYPE DefaultPlaneYZ(BSTR* setting) override;
  HRESULT STDMETHODCALLTYPE DefaultWorkOffsetName(BSTR wofn, BSTR* pResult) override;
  // The double output sits between two UINT outputs, so the order of the arguments needs care.
  HRESULT STDMETHODCALLTYPE DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) override;
  HRESULT STDMETHODCALLTYPE DefaultMeasurePointBCTPXY(BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultMeasurePointBCTPZ(BSTR* pResult) override;
  // Low comes before high here, the reverse of Evaluate and OutputStoredPointBC in IGenerate.
  HRESULT STDMETHODCALLTYPE DefaultVariablesAddressRange(LONG* pLow, LONG* pHigh) override;
  HRESULT STDMETHODCALLTYPE DefaultInterfaceConnection(BSTR* pConnect) override;
  HRESULT STDMETHODCALLTYPE DefaultToolCompensationAddress(INT offsettype, UINT* pLenWear, UINT* pLenGeo, UINT* pRadWear, UINT* pRadGeo) override;
  HRESULT STDMETHODCALLTYPE DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) override;
  HRESULT STDMETHODCALLTYPE DefaultProgramFinish(BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE DefaultTempComp(BSTR temper, BSTR* pResult) override;

  // IController, IController2
  HRESULT STDMETHODCALLTYPE SetMachineDef(LONG* newVal) override;
  // Has to come before the forwarding methods can work. A failed result does not always mean there
  // is no controller: if only the attach failed, controller() is not null and calls are still
  // forwarded.
  HRESULT STDMETHODCALLTYPE SetControllerClass(LONG* newVal) override;
  // Call this after SetControllerClass, since the channel belongs to the controller that is in
  // place at that moment.
  HRESULT STDMETHODCALLTYPE SetChannel(LONG* newVal) override;
  HRESULT STDMETHODCALLTYPE get_MacroTypes(LONG* pVal) override;
  // Reaches the current controller only; a different controller class needs a new call of
  // SetControllerClass.
  HRESULT STDMETHODCALLTYPE put_MacroType(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_ProbingAxes(LONG* pVal) override;
  // Needs a controller that has a record, while GetChannelTypes answers for any type on a bare
  // object.
  HRESULT STDMETHODCALLTYPE get_AllowedChannelTypes(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE GetChannelTypes(LONG ControllerType, LONG* pChannelTypes) override;
  // Reports the record last given to SetControllerClass, which may differ from the controller's
  // own after SetMachineDef.
  HRESULT STDMETHODCALLTYPE GetMachineDef(LONG** ppMachine) override;
  HRESULT STDMETHODCALLTYPE GetControllerClass(LONG* machineClass) override;
  HRESULT STDMETHODCALLTYPE GetAxesMap(SHORT cAxes, SHORT* pAxes) override;
  HRESULT STDMETHODCALLTYPE ClearIndex() override;
  HRESULT STDMETHODCALLTYPE get_RunningInterfac(ULONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_RunningInterfac(ULONG value) override;
  HRESULT STDMETHODCALLTYPE get_InteractiveUpdateStatus(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_InteractiveUpdateStatus(LONG value) override;

  // IInteractive
  HRESULT STDMETHODCALLTYPE UpdateWorkOffset(BSTR gcode, BSTR progname, BSTR file, double rz, double ry, double rx, double dz, double dy, double dx) override;
  // The three strings must not be empty; otherwise the call ends with E_FAIL and the controller is
  // not reached.
  HRESULT STDMETHODCALLTYPE UpdateToolOffset(BSTR toolNumber, BSTR progname, BSTR file, double dd, double dl) override;
  HRESULT STDMETHODCALLTYPE WriteCncVar(INT index, double val) override;
  HRESULT STDMETHODCALLTYPE ReadCncVar(INT index, double* pVar) override;
  HRESULT STDMETHODCALLTYPE get_LiveUpdate(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_LiveUpdate(LONG value) override;

  // IGenerate
  HRESULT STDMETHODCALLTYPE Comment(BSTR Comment, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE Evaluate(LONG high, LONG low, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE UpdateLineTerminator(BSTR line, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE ProgramName(BSTR progname, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE ProgramNumber(INT macronum, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE ProbeRadiusID(BSTR prbfile, BSTR tipfile, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE AlignmentID(INT high, INT low, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE ProgramHeader(BSTR nc_progname, BSTR Comment, BSTR* pResult) override;
  // Answers E_NOTIMPL, not E_FAIL, while there is no controller.
  HRESULT STDMETHODCALLTYPE Synchronize(BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE CircularMove(ULONG cAxes, double* pStart, double* pCenter, double* pEnd, LONG plndir, double speed, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE MoveWrist(double a, double b, BSTR* pbstr) override;
  HRESULT STDMETHODCALLTYPE WorkOffsetAddresses(BSTR WorkString, LONG* wx, LONG* wy, LONG* wz, LONG* wa, LONG* wb, LONG* wc) override;
  HRESULT STDMETHODCALLTYPE SetLocalVariable(LONG varnum, double varval, BSTR* pVal) override;
  HRESULT STDMETHODCALLTYPE IncrLocalVariable(LONG varnum, BSTR* pVal) override;
  HRESULT STDMETHODCALLTYPE WaitLocalVariableZero(LONG varnum, BSTR* pVal) override;
  HRESULT STDMETHODCALLTYPE IncludeUtilMacros(LONG newVal) override;
  HRESULT STDMETHODCALLTYPE DropIsNeeded(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE PointReturnType(INT* pVal) override;
  HRESULT STDMETHODCALLTYPE MoveTo(double x, double y, double z, double speed, LONG isProtected, BSTR* pResult) override;
  // Nine doubles in a row, so the compiler cannot catch two that change places; the order must
  // match in the interface, here and in the controller.
  HRESULT STDMETHODCALLTYPE Measure(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit, double retract, INT measType, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE MakeProbingMacros(BSTR macroBase, BSTR settingsBase, BSTR outPath, BSTR LoadProbeStr, BSTR EnableProbeStr, BSTR DisableProbeStr) override;
  HRESULT STDMETHODCALLTYPE MeasureIntoPartNeeded(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE PromptTraceField(BSTR prompt, LONG high, LONG low, BSTR* pResult) override;
  HRESULT STDMETHODCALLTYPE MoveTable(double a, double f, BSTR* pbstr) override;
  HRESULT STDMETHODCALLTYPE MoveTables(double a, double f, INT t, BSTR* pbstr) override;

  // IGenerate2
  HRESULT STDMETHODCALLTYPE get_LoadProbeString(BSTR* pVal) override;
  HRESULT STDMETHODCALLTYPE get_ProgramStartString(BSTR* pVal) override;
  HRESULT STDMETHODCALLTYPE get_EnableProbeString(BSTR* pVal) override;
  HRESULT STDMETHODCALLTYPE MeasureEdgeSurface(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit, double retract, INT measType, BSTR* pResult) override;
  // Shares its parameter list with Measure and MeasureEdgeSurface, so a change to one signature
  // should be weighed for all three.
  HRESULT STDMETHODCALLTYPE MeasureEdge(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit, double retract, INT measType, BSTR* pResult) override;

  // IGenericRecordOwner
  HRESULT STDMETHODCALLTYPE AdoptRecord(machines::MachineDefinition* record) override;

 private:
  // Declared first so that it outlives the controller built on it.
  std::unique_ptr<machines::MachineDefinition> ownedRecord_;
  // Borrowed, and possibly the same object as ownedRecord_. It is set before the controller is
  // constructed, so it can name a record for which no controller was built. SetMachineDef and
  // AdoptRecord leave it alone, and GetMachineDef is the method that hands it out.
  machines::MachineDefinition* record_ = nullptr;  // last given to SetControllerClass
  // Replaced only in SetControllerClass; null before the first call and after a failed
  // construction.
  std::unique_ptr<generation::CController> controller_;
};

// Creates a Generic object (the class table's create function).
HRESULT CreateGeneric(IUnknown* outer, REFIID iid, void** out);

}  // namespace kolvane::factory

#include "factory/generic.h"

#include "factory/controller_factory.h"
#include "platform/bstr.h"

namespace kolvane::factory {

using platform::BstrView;

// Forwards to the controller operation of the same name; E_FAIL without a controller.
#define KV_FORWARD(call)                      \
  do {                                        \
    if (!controller_) return E_FAIL;          \
    return controller_->call;                 \
  } while (0)

CGeneric::CGeneric() = default;
CGeneric::~CGeneric() = default;

std::span<const platform::InterfaceEntry> CGeneric::Interfaces() {
  static constexpr platform::InterfaceEntry table[] = {
      KV_INTERFACE(CGeneric, IDefaults),
      KV_INTERFACE_AS(CGeneric, IController, IController2),
      KV_INTERFACE(CGeneric, IController2),
      KV_INTERFACE(CGeneric, IInteractive),
      KV_INTERFACE(CGeneric, IGenerate),
      KV_INTERFACE(CGeneric, IGenerate2),
      KV_INTERFACE(CGeneric, IGenericRecordOwner),
  };
  return table;
}

HRESULT CreateGeneric(IUnknown* outer, REFIID iid, void** out) {
  return platform::CreateNonAggregable<CGeneric>(outer, iid, out);
}

// ---- IDefaults ----
HRESULT CGeneric::DefaultProbeRadiusAddress(INT* pVal) { KV_FORWARD(DefaultProbeRadiusAddress(pVal)); }
HRESULT CGeneric::DefaultProtectedBCMoveXYZ(BSTR* pMove) { KV_FORWARD(DefaultProtectedBCMoveXYZ(pMove)); }
HRESULT CGeneric::DefaultWorkOffsetString(BSTR* pResult) { KV_FORWARD(DefaultWorkOffsetString(pResult)); }
HRESULT CGeneric::DefaultInchMMTest(BSTR* pResult) { KV_FORWARD(DefaultInchMMTest(pResult)); }
HRESULT CGeneric::DefaultEnableProbe(BSTR* pResult) { KV_FORWARD(DefaultEnableProbe(pResult)); }
HRESULT CGeneric::DefaultDisableProbe(BSTR* pResult) { KV_FORWARD(DefaultDisableProbe(pResult)); }
HRESULT CGeneric::DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) {
  KV_FORWARD(DefaultToolOffset(toolNumber, offsettype, wear, geom, pResult));
}
HRESULT CGeneric::DefaultLoadProbe(INT toolNumber, BSTR* pResult) { KV_FORWARD(DefaultLoadProbe(toolNumber, pResult)); }
HRESULT CGeneric::DefaultProgramSetup(BSTR* pResult) { KV_FORWARD(DefaultProgramSetup(pResult)); }
HRESULT CGeneric::DefaultProgId(BSTR prgid, BSTR* pResult) { KV_FORWARD(DefaultProgId(BstrView(prgid), pResult)); }
HRESULT CGeneric::DefaultMoveRotary(INT axisID, BSTR* pResult) { KV_FORWARD(DefaultMoveRotary(axisID, pResult)); }
HRESULT CGeneric::DefaultMeasurePointBCTP(BSTR* pResult) { KV_FORWARD(DefaultMeasurePointBCTP(pResult)); }
HRESULT CGeneric::DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) {
  KV_FORWARD(DefaultMeasurementAddress(px, py, pz));
}
HRESULT CGeneric::DefaultEndProgram(BSTR* pResult) { KV_FORWARD(DefaultEndProgram(pResult)); }
HRESULT CGeneric::DefaultExecuteEnd(BSTR* pResult) { KV_FORWARD(DefaultExecuteEnd(pResult)); }
HRESULT CGeneric::DefaultWorkOffset(BSTR* pResult) { KV_FORWARD(DefaultWorkOffset(pResult)); }
HRESULT CGeneric::DefaultUnprotectedBCMoveXYZ(BSTR* pMove) { KV_FORWARD(DefaultUnprotectedBCMoveXYZ(pMove)); }
HRESULT CGeneric::DefaultCWCircularBCMoveXYZ(BSTR* pMove) { KV_FORWARD(DefaultCWCircularBCMoveXYZ(pMove)); }
HRESULT CGeneric::DefaultCCWCircularBCMoveXYZ(BSTR* pMove) { KV_FORWARD(DefaultCCWCircularBCMoveXYZ(pMove)); }
HRESULT CGeneric::DefaultPlaneXY(BSTR* setting) { KV_FORWARD(DefaultPlaneXY(setting)); }
HRESULT CGeneric::DefaultPlaneXZ(BSTR* setting) { KV_FORWARD(DefaultPlaneXZ(setting)); }
HRESULT CGeneric::DefaultPlaneYZ(BSTR* setting) { KV_FORWARD(DefaultPlaneYZ(setting)); }
HRESULT CGeneric::DefaultWorkOffsetName(BSTR wofn, BSTR* pResult) {
  KV_FORWARD(DefaultWorkOffsetName(BstrView(wofn), pResult));
}
HRESULT CGeneric::DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) {
  KV_FORWARD(DefaultUnits(inchmm, pUnitsMacro, pUnitsExpected, pUnitsAddress));
}
HRESULT CGeneric::DefaultMeasurePointBCTPXY(BSTR* pResult) { KV_FORWARD(DefaultMeasurePointBCTPXY(pResult)); }
HRESULT CGeneric::DefaultMeasurePointBCTPZ(BSTR* pResult) { KV_FORWARD(DefaultMeasurePointBCTPZ(pResult)); }
HRESULT CGeneric::DefaultVariablesAddressRange(LONG* pLow, LONG* pHigh) {
  KV_FORWARD(DefaultVariablesAddressRange(pLow, pHigh));
}
HRESULT CGeneric::DefaultInterfaceConnection(BSTR* pConnect) { KV_FORWARD(DefaultInterfaceConnection(pConnect)); }
HRESULT CGeneric::DefaultToolCompensationAddress(INT offsettype, UINT* pLenWear, UINT* pLenGeo, UINT* pRadWear,
                                                 UINT* pRadGeo) {
  KV_FORWARD(DefaultToolCompensationAddress(offsettype, pLenWear, pLenGeo, pRadWear, pRadGeo));
}
HRESULT CGeneric::DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) {
  KV_FORWARD(DefaultPrecision(pLeftPrecision, pRightPrecision));
}
HRESULT CGeneric::DefaultProgramFinish(BSTR* pResult) { KV_FORWARD(DefaultProgramFinish(pResult)); }
HRESULT CGeneric::DefaultTempComp(BSTR temper, BSTR* pResult) { KV_FORWARD(DefaultTempComp(BstrView(temper), pResult)); }

// ---- IController, IController2 ----

// Re-attaches the controller; the record that GetMachineDef reports stays the one
// given to SetControllerClass.
HRESULT CGeneric::SetMachineDef(LONG* newVal) { KV_FORWARD(SetMachineDef(newVal)); }

HRESULT CGeneric::SetControllerClass(LONG* newVal) {
  controller_.reset();  // deletes the old controller and its channel first
  if (newVal == nullptr) return E_POINTER;
  record_ = machines::RecordFrom(newVal);
  controller_ =
      SelectController(record_->ControllerType, record_->InterfaceType, record_->MacroType).construct(record_);
  if (!controller_) return E_FAIL;
  // The controller stays in place even when the attach fails.
  return controller_->SetMachineDef(newVal);
}

HRESULT CGeneric::SetChannel(LONG* newVal) { KV_FORWARD(SetChannel(newVal)); }

HRESULT CGeneric::get_MacroTypes(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  KV_FORWARD(get_MacroTypes(pVal));
}

HRESULT CGeneric::put_MacroType(LONG value) { KV_FORWARD(put_MacroType(value)); }

HRESULT CGeneric::get_ProbingAxes(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  KV_FORWARD(get_ProbingAxes(pVal));
}

HRESULT CGeneric::get_AllowedChannelTypes(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  if (!controller_ || controller_->Record() == nullptr) return E_FAIL;
  return GetChannelTypes(controller_->Record()->ControllerType, pVal);
}

HRESULT CGeneric::GetChannelTypes(LONG ControllerType, LONG* pChannelTypes) {
  if (pChannelTypes == nullptr) return E_POINTER;
  *pChannelTypes = ChannelTypesFor(ControllerType);
  return S_OK;
}

HRESULT CGeneric::GetMachineDef(LONG** ppMachine) {
  if (ppMachine == nullptr) return E_POINTER;
  *ppMachine = machines::AddressOf(record_);
  return S_OK;
}

HRESULT CGeneric::GetControllerClass(LONG*) { return S_OK; }

HRESULT CGeneric::GetAxesMap(SHORT cAxes, SHORT* pAxes) { KV_FORWARD(GetAxesMap(cAxes, pAxes)); }
HRESULT CGeneric::ClearIndex() { KV_FORWARD(ClearIndex()); }
HRESULT CGeneric::get_RunningInterfac(ULONG* pVal) { KV_FORWARD(get_RunningInterfac(pVal)); }
HRESULT CGeneric::put_RunningInterfac(ULONG value) { KV_FORWARD(put_RunningInterfac(value)); }

HRESULT CGeneric::get_InteractiveUpdateStatus(LONG* pVal) {
  if (pVal == nullptr) return E_FAIL;
  KV_FORWARD(get_InteractiveUpdateStatus(pVal));
}

HRESULT CGeneric::put_InteractiveUpdateStatus(LONG value) { KV_FORWARD(put_InteractiveUpdateStatus(value)); }

// ---- IInteractive ----
HRESULT CGeneric::UpdateWorkOffset(BSTR gcode, BSTR progname, BSTR file, double rz, double ry, double rx, double dz,
                                   double dy, double dx) {
  if (!controller_ || BstrView(gcode).empty() || BstrView(progname).empty() || BstrView(file).empty()) return E_FAIL;
  return controller_->UpdateWorkOffset(BstrView(gcode), BstrView(progname), BstrView(file), rz, ry, rx, dz, dy, dx);
}

HRESULT CGeneric::UpdateToolOffset(BSTR toolNumber, BSTR progname, BSTR file, double dd, double dl) {
  if (!controller_ || BstrView(toolNumber).empty() || BstrView(progname).empty() || BstrView(file).empty())
    return E_FAIL;
  return controller_->UpdateToolOffset(BstrView(toolNumber), BstrView(progname), BstrView(file), dd, dl);
}

HRESULT CGeneric::WriteCncVar(INT index, double val) { KV_FORWARD(WriteCncVar(index, val)); }
HRESULT CGeneric::ReadCncVar(INT index, double* pVar) { KV_FORWARD(ReadCncVar(index, pVar)); }
HRESULT CGeneric::get_LiveUpdate(LONG* pVal) { KV_FORWARD(get_LiveUpdate(pVal)); }
HRESULT CGeneric::put_LiveUpdate(LONG value) { KV_FORWARD(put_LiveUpdate(value)); }

// ---- IGenerate ----
HRESULT CGeneric::Comment(BSTR comment, BSTR* pResult) { KV_FORWARD(Comment(BstrView(comment), pResult)); }
HRESULT CGeneric::OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) {
  KV_FORWARD(OutputStoredPointBC(high, low, index, pResult));
}
HRESULT CGeneric::Evaluate(LONG high, LONG low, BSTR* pResult) { KV_FORWARD(Evaluate(high, low, pResult)); }
HRESULT CGeneric::UpdateLineTerminator(BSTR line, BSTR* pResult) {
  KV_FORWARD(UpdateLineTerminator(BstrView(line), pResult));
}
HRESULT CGeneric::ProgramName(BSTR progname, BSTR* pResult) { KV_FORWARD(ProgramName(BstrView(progname), pResult)); }
HRESULT CGeneric::ProgramNumber(INT macronum, BSTR* pResult) { KV_FORWARD(ProgramNumber(macronum, pResult)); }
HRESULT CGeneric::ProbeRadiusID(BSTR prbfile, BSTR tipfile, BSTR* pResult) {
  KV_FORWARD(ProbeRadiusID(BstrView(prbfile), BstrView(tipfile), pResult));
}
HRESULT CGeneric::AlignmentID(INT high, INT low, BSTR* pResult) { KV_FORWARD(AlignmentID(high, low, pResult)); }
HRESULT CGeneric::ProgramHeader(BSTR nc_progname, BSTR comment, BSTR* pResult) {
  KV_FORWARD(ProgramHeader(BstrView(nc_progname), BstrView(comment), pResult));
}
HRESULT CGeneric::Synchronize(BSTR* pResult) {
  if (!controller_) return E_NOTIMPL;
  return controller_->Synchronize(pResult);
}
HRESULT CGeneric::CircularMove(ULONG cAxes, double* pStart, double* pCenter, double* pEnd, LONG plndir, double speed,
                               BSTR* pResult) {
  KV_FORWARD(CircularMove(cAxes, pStart, pCenter, pEnd, plndir, speed, pResult));
}
HRESULT CGeneric::MoveWrist(double a, double b, BSTR* pbstr) { KV_FORWARD(MoveWrist(a, b, pbstr)); }
HRESULT CGeneric::WorkOffsetAddresses(BSTR WorkString, LONG* wx, LONG* wy, LONG* wz, LONG* wa, LONG* wb, LONG* wc) {
  KV_FORWARD(WorkOffsetAddresses(BstrView(WorkString), wx, wy, wz, wa, wb, wc));
}
HRESULT CGeneric::SetLocalVariable(LONG varnum, double varval, BSTR* pVal) {
  KV_FORWARD(SetLocalVariable(varnum, varval, pVal));
}
HRESULT CGeneric::IncrLocalVariable(LONG varnum, BSTR* pVal) { KV_FORWARD(IncrLocalVariable(varnum, pVal)); }
HRESULT CGeneric::WaitLocalVariableZero(LONG varnum, BSTR* pVal) { KV_FORWARD(WaitLocalVariableZero(varnum, pVal)); }
HRESULT CGeneric::IncludeUtilMacros(LONG newVal) { KV_FORWARD(IncludeUtilMacros(newVal)); }
HRESULT CGeneric::DropIsNeeded(LONG* pVal) { KV_FORWARD(DropIsNeeded(pVal)); }
HRESULT CGeneric::PointReturnType(INT* pVal) { KV_FORWARD(PointReturnType(pVal)); }
HRESULT CGeneric::MoveTo(double x, double y, double z, double speed, LONG isProtected, BSTR* pResult) {
  KV_FORWARD(MoveTo(x, y, z, speed, isProtected, pResult));
}
HRESULT CGeneric::Measure(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit,
                          double retract, INT measType, BSTR* pResult) {
  KV_FORWARD(Measure(x, y, z, dx, dy, dz, speed, prehit, retract, measType, pResult));
}
HRESULT CGeneric::MakeProbingMacros(BSTR macroBase, BSTR settingsBase, BSTR outPath, BSTR LoadProbeStr,
                                    BSTR EnableProbeStr, BSTR DisableProbeStr) {
  KV_FORWARD(MakeProbingMacros(BstrView(macroBase), BstrView(settingsBase), BstrView(outPath), BstrView(LoadProbeStr),
                               BstrView(EnableProbeStr), BstrView(DisableProbeStr)));
}
HRESULT CGeneric::MeasureIntoPartNeeded(LONG* pVal) { KV_FORWARD(MeasureIntoPartNeeded(pVal)); }
HRESULT CGeneric::PromptTraceField(BSTR prompt, LONG high, LONG low, BSTR* pResult) {
  KV_FORWARD(PromptTraceField(BstrView(prompt), high, low, pResult));
}
HRESULT CGeneric::MoveTable(double a, double f, BSTR* pbstr) { KV_FORWARD(MoveTable(a, f, pbstr)); }
HRESULT CGeneric::MoveTables(double a, double f, INT t, BSTR* pbstr) { KV_FORWARD(MoveTables(a, f, t, pbstr)); }

// ---- IGenerate2 ----
HRESULT CGeneric::get_LoadProbeString(BSTR* pVal) { KV_FORWARD(get_LoadProbeString(pVal)); }
HRESULT CGeneric::get_ProgramStartString(BSTR* pVal) { KV_FORWARD(get_ProgramStartString(pVal)); }
HRESULT CGeneric::get_EnableProbeString(BSTR* pVal) { KV_FORWARD(get_EnableProbeString(pVal)); }
HRESULT CGeneric::MeasureEdgeSurface(double x, double y, double z, double dx, double dy, double dz, double speed,
                                     double prehit, double retract, INT measType, BSTR* pResult) {
  KV_FORWARD(MeasureEdgeSurface(x, y, z, dx, dy, dz, speed, prehit, retract, measType, pResult));
}
HRESULT CGeneric::MeasureEdge(double x, double y, double z, double dx, double dy, double dz, double speed,
                              double prehit, double retract, INT measType, BSTR* pResult) {
  KV_FORWARD(MeasureEdge(x, y, z, dx, dy, dz, speed, prehit, retract, measType, pResult));
}

// ---- IGenericRecordOwner ----
HRESULT CGeneric::AdoptRecord(machines::MachineDefinition* record) {
  if (record == nullptr) return E_POINTER;
  // The record in use by the controller must not be freed under it.
  if (controller_ && ownedRecord_ && controller_->Record() == ownedRecord_.get()) return E_FAIL;
  ownedRecord_.reset(record);
  return S_OK;
}

}  // namespace kolvane::factory

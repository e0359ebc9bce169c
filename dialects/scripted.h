// CScripted: the controller whose NC dialect the user defines in Tcl.
//
// Each generation operation it overrides calls one procedure of the machine's
// script through the header script's "tclx" (script_session.h) and returns its
// answer as the program text, or reads numbers from the answer. CircularMove makes
// fixed text without the script; MakeProbingMacros is not provided. The scripts:
// with P the record's ProgramDir ("\" read as "/"),
//   P/NcControllers/                              the Tcl library directory
//   P/NcControllers/Scripted/ScriptedHeader.tcl   defines tclx
//   P/NcControllers/Scripted/Scripted_<MachineName>.tcl
// String arguments reach the procedures as exactly one word each, never evaluated.
// Host texts are checked first, as in every dialect (docs/host-text.md): comments
// reach the script on one line, a name or prompt holding a line break is refused.
#pragma once

#include <span>

#include "generation/controller.h"
#include "scripting/script_session.h"

namespace kolvane::scripting {
class ScriptArgs;
}

namespace kolvane::dialects {

using scripting::ScriptArgs;
using scripting::ScriptSession;

class CScripted : public generation::CController {
 public:
  // Keeps record (not owned; attach it with SetMachineDef before use). Supports
  // only macro family 64.
  explicit CScripted(machines::MachineDefinition* record);
  ~CScripted() override;

  HRESULT DefaultPlaneYZ(BSTR* setting) override;
  HRESULT DefaultPlaneXZ(BSTR* setting) override;
  HRESULT DefaultPlaneXY(BSTR* setting) override;
  HRESULT DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) override;
  HRESULT DefaultEndProgram(BSTR* pResult) override;
  HRESULT DefaultExecuteEnd(BSTR* pResult) override;
  HRESULT DefaultMeasurePointBCTP(BSTR* pResult) override;
  HRESULT DefaultMeasurePointBCTPXY(BSTR* pResult) override;
  HRESULT DefaultMeasurePointBCTPZ(BSTR* pResult) override;
  HRESULT DefaultMoveRotary(INT axisID, BSTR* pResult) override;
  HRESULT DefaultProgId(std::u16string_view prgid, BSTR* pResult) override;
  HRESULT DefaultProgramSetup(BSTR* pResult) override;
  HRESULT DefaultLoadProbe(INT toolNumber, BSTR* pResult) override;
  HRESULT DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) override;
  HRESULT DefaultDisableProbe(BSTR* pResult) override;
  HRESULT DefaultEnableProbe(BSTR* pResult) override;
  HRESULT DefaultInchMMTest(BSTR* pResult) override;
  HRESULT DefaultWorkOffsetString(BSTR* pResult) override;
  HRESULT DefaultWorkOffsetName(std::u16string_view wofn, BSTR* pResult) override;
  HRESULT DefaultProtectedBCMoveXYZ(BSTR* pMove) override;
  HRESULT DefaultProbeRadiusAddress(INT* pVal) override;
  HRESULT DefaultWorkOffset(BSTR* pResult) override;
  HRESULT DefaultUnprotectedBCMoveXYZ(BSTR* pMove) override;
  HRESULT DefaultCWCircularBCMoveXYZ(BSTR* pMove) override;
  HRESULT DefaultCCWCircularBCMoveXYZ(BSTR* pMove) override;
  HRESULT DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) override;
  HRESULT DefaultVariablesAddressRange(LONG* pLow, LONG* pHigh) override;
  HRESULT DefaultInterfaceConnection(BSTR* pConnect) override;
  HRESULT DefaultToolCompensationAddress(INT offsettype, UINT* pLenWear, UINT* pLenGeo, UINT* pRadWear,
                                         UINT* pRadGeo) override;
  HRESULT DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) override;
  HRESULT DefaultProgramFinish(BSTR* pResult) override;

  // Base attach, then loads Tcl and sources both scripts; E_FAIL after a message
  // ("<MachineName> <Tcl's reason>") when that fails. The controller stays usable.
  HRESULT SetMachineDef(LONG* newVal) override;
  HRESULT get_ProbingAxes(LONG* pVal) override;  // always 1

  HRESULT ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment, BSTR* pResult) override;
  HRESULT ProgramName(std::u16string_view progname, BSTR* pResult) override;
  HRESULT ProgramNumber(INT macronum, BSTR* pResult) override;
  HRESULT Evaluate(LONG high, LONG low, BSTR* pResult) override;
  HRESULT AlignmentID(INT high, INT low, BSTR* pResult) override;
  HRESULT ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) override;
  HRESULT Comment(std::u16string_view comment, BSTR* pResult) override;
  HRESULT UpdateLineTerminator(std::u16string_view line, BSTR* pResult) override;
  HRESULT OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) override;
  HRESULT CircularMove(ULONG cAxes, double* pStart, double* pCenter, double* pEnd, LONG plndir, double speed,
                       BSTR* pResult) override;
  HRESULT MoveWrist(double a, double b, BSTR* pbstr) override;
  HRESULT MoveTable(double a, double f, BSTR* pbstr) override;
  HRESULT MoveTables(double a, double f, INT t, BSTR* pbstr) override;
  HRESULT WorkOffsetAddresses(std::u16string_view WorkString, LONG* wx, LONG* wy, LONG* wz, LONG* wa, LONG* wb,
                              LONG* wc) override;
  HRESULT SetLocalVariable(LONG varnum, double varval, BSTR* pVal) override;
  HRESULT IncrLocalVariable(LONG varnum, BSTR* pVal) override;
  HRESULT WaitLocalVariableZero(LONG varnum, BSTR* pVal) override;
  HRESULT DropIsNeeded(LONG* pVal) override;
  HRESULT MeasureIntoPartNeeded(LONG* pVal) override;
  HRESULT PointReturnType(INT* pVal) override;
  HRESULT MoveTo(double x, double y, double z, double speed, LONG isProtected, BSTR* pResult) override;
  HRESULT Measure(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit,
                  double retract, INT measType, BSTR* pResult) override;
  HRESULT MakeProbingMacros(std::u16string_view macroBase, std::u16string_view settingsBase,
                            std::u16string_view outPath, std::u16string_view LoadProbeStr,
                            std::u16string_view EnableProbeStr, std::u16string_view DisableProbeStr) override;
  HRESULT PromptTraceField(std::u16string_view prompt, LONG high, LONG low, BSTR* pResult) override;
  HRESULT get_LoadProbeString(BSTR* pVal) override;
  HRESULT get_ProgramStartString(BSTR* pVal) override;
  HRESULT get_EnableProbeString(BSTR* pVal) override;

  const ScriptSession& Session() const { return session_; }
  ScriptSession& Session() { return session_; }

 private:
  // Calls the procedure; *out gets the answer. E_POINTER for a null out.
  HRESULT Call(const char* proc, const ScriptArgs& args, BSTR* out);
  // Calls the procedure and reads count integers (or the format's values) from
  // the answer; E_FAIL when fewer can be read. The outputs are written only then.
  HRESULT CallForInts(const char* proc, const ScriptArgs& args, std::span<int> values);
  // DropIsNeeded and the like: *out is 0 before the call, then the answer's
  // leading integer (as atoi reads it), whether the call succeeded or not.
  HRESULT CallForLeadingInt(const char* proc, int* value);
  HRESULT TableMove(double a, double f, int32_t table, BSTR* pbstr);

  ScriptSession session_;
};

}  // namespace kolvane::dialects

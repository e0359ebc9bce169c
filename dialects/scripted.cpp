#include "dialects/scripted.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "generation/host_text.h"
#include "machines/variable_number.h"
#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "scripting/script_args.h"

namespace kolvane::dialects {

using scripting::kScriptMessageCaption;

namespace {

using platform::Bstr;

// The only macro family a scripted controller supports.
constexpr int32_t kScriptedMacroFamilies = 64;

constexpr std::u16string_view kDefaultProgramComment = u"ORVANT NC PROGRAM";

// Host text on its way to the script. The script pastes it into program text of a
// dialect whose constructs the library does not know, so the part of the host-text
// rule that holds in every construct applies before the script sees the text: a
// comment has its line breaks and tabs made blanks and its control characters
// dropped (never refused); a data text (a name, a prompt, a file name) holding a
// line break is refused, the operation failing with E_FAIL and a null output
// without calling the script. What the script makes of the text is its own.
std::u16string ScriptComment(std::u16string_view text) {
  return generation::SafeCommentText(text, generation::HostTextConstruct::kLineComment);
}

std::optional<std::u16string> ScriptData(std::u16string_view operation, std::u16string_view text) {
  return generation::HostText(operation, text, generation::HostTextConstruct::kPlainLine);
}

// "A", "B", "C" for 0, 1, 2; no letter for anything else.
char AxisLetter(int32_t axis) { return axis >= 0 && axis <= 2 ? static_cast<char>('A' + axis) : '\0'; }

}  // namespace

CScripted::CScripted(machines::MachineDefinition* record) : CController(record) {
  SetMacroFamilies(kScriptedMacroFamilies);
}

CScripted::~CScripted() = default;  // the session deletes the interpreter, then frees Tcl

HRESULT CScripted::Call(const char* proc, const ScriptArgs& args, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  return session_.CallScriptProc(proc, args, out);
}

HRESULT CScripted::CallForInts(const char* proc, const ScriptArgs& args, std::span<int> values) {
  Bstr answer;
  HRESULT hr = session_.CallScriptProc(proc, args, answer.out());
  if (hr != S_OK) return hr;
  int read[6] = {};
  const int count = std::sscanf(session_.ResultBuffer(), "%d %d %d %d %d %d", &read[0], &read[1], &read[2],
                                &read[3], &read[4], &read[5]);
  if (count < static_cast<int>(values.size())) return E_FAIL;
  for (size_t i = 0; i < values.size(); ++i) values[i] = read[i];
  return S_OK;
}

HRESULT CScripted::CallForLeadingInt(const char* proc, int* value) {
  *value = 0;
  ScriptArgs args;
  args.Int(Record()->NumProbingAxes).Int(Record()->MacroType);
  Bstr answer;
  HRESULT hr = session_.CallScriptProc(proc, args, answer.out());
  // After a failed call the buffer still holds the previous answer, which is read.
  *value = std::atoi(session_.ResultBuffer());
  return hr;
}

// ---- Defaults ----

HRESULT CScripted::DefaultPlaneYZ(BSTR* setting) { return Call("DefaultPlaneYz", {}, setting); }
HRESULT CScripted::DefaultPlaneXZ(BSTR* setting) { return Call("DefaultPlaneXz", {}, setting); }
HRESULT CScripted::DefaultPlaneXY(BSTR* setting) { return Call("DefaultPlaneXy", {}, setting); }

HRESULT CScripted::DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) {
  if (px == nullptr || py == nullptr || pz == nullptr) return E_POINTER;
  int v[3];
  HRESULT hr = CallForInts("DefaultMeasurementAddress", {}, v);
  if (hr != S_OK) return hr;
  *px = static_cast<UINT>(v[0]), *py = static_cast<UINT>(v[1]), *pz = static_cast<UINT>(v[2]);
  return S_OK;
}

HRESULT CScripted::DefaultEndProgram(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return Call("DefaultEndProgram", ScriptArgs().Text(Record()->DisableProbeString).Text(Record()->ProgramEndString),
              pResult);
}

HRESULT CScripted::DefaultExecuteEnd(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return Call("DefaultExecuteEnd", ScriptArgs().Int(3).Int(9).Int(Record()->MachineID), pResult);
}

HRESULT CScripted::DefaultMeasurePointBCTP(BSTR* pResult) { return Call("DefaultMeasurePointBcTp", {}, pResult); }

HRESULT CScripted::DefaultMeasurePointBCTPXY(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const std::optional<int32_t> macro = machines::VariableNumber(Record()->MacroStart, 2);
  if (!macro) return E_FAIL;
  return Call("DefaultMeasurePointBcTpXy", ScriptArgs().Int(Record()->MacroType).Int(*macro), pResult);
}

HRESULT CScripted::DefaultMeasurePointBCTPZ(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const std::optional<int32_t> macro = machines::VariableNumber(Record()->MacroStart, 1);
  if (!macro) return E_FAIL;
  return Call("DefaultMeasurePointBcTpZ", ScriptArgs().Int(Record()->MacroType).Int(*macro), pResult);
}

HRESULT CScripted::DefaultMoveRotary(INT axisID, BSTR* pResult) {
  return Call("DefaultMoveRotary", ScriptArgs().Letter(AxisLetter(axisID)), pResult);
}

HRESULT CScripted::DefaultProgId(std::u16string_view prgid, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  const auto id = ScriptData(u"DefaultProgId", prgid);
  if (!id) return generation::RefusedHostText(pResult);
  return Call("DefaultProgId", ScriptArgs().Text(*id), pResult);
}

HRESULT CScripted::DefaultProgramSetup(BSTR* pResult) { return Call("DefaultProgramSetup", {}, pResult); }

HRESULT CScripted::DefaultLoadProbe(INT toolNumber, BSTR* pResult) {
  return Call("DefaultLoadProbe", ScriptArgs().Int(toolNumber), pResult);
}

HRESULT CScripted::DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) {
  return Call("DefaultToolOffset", ScriptArgs().Int(toolNumber).Int(offsettype).Int(wear).Int(geom), pResult);
}

HRESULT CScripted::DefaultDisableProbe(BSTR* pResult) { return Call("DefaultDisableProbe", {}, pResult); }
HRESULT CScripted::DefaultEnableProbe(BSTR* pResult) { return Call("DefaultEnableProbe", {}, pResult); }

HRESULT CScripted::DefaultInchMMTest(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  ScriptArgs args;
  args.Int(r.MachineID).Int(r.UnitsMacro).Int(r.UnitsAddress).Int(r.Units).Int(8888).Int(9999).Raw("\n");
  return Call("DefaultInchMmTest", args, pResult);
}

HRESULT CScripted::DefaultWorkOffsetString(BSTR* pResult) { return Call("DefaultWorkOffsetString", {}, pResult); }

HRESULT CScripted::DefaultWorkOffsetName(std::u16string_view wofn, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  const auto name = ScriptData(u"DefaultWorkOffsetName", wofn);
  if (!name) return generation::RefusedHostText(pResult);
  return Call("DefaultWorkOffsetName", ScriptArgs().Words(*name), pResult);
}

HRESULT CScripted::DefaultProtectedBCMoveXYZ(BSTR* pMove) { return Call("DefaultProtectedBCMove", {}, pMove); }

HRESULT CScripted::DefaultProbeRadiusAddress(INT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  int v[1];
  HRESULT hr = CallForInts("DefaultProbeRadiusAddress", {}, v);
  if (hr == S_OK) *pVal = v[0];
  return hr;
}

HRESULT CScripted::DefaultWorkOffset(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return Call("DefaultWorkOffset", ScriptArgs().Int(7).Int(Record()->MachineID), pResult);
}

HRESULT CScripted::DefaultUnprotectedBCMoveXYZ(BSTR* pMove) { return Call("DefaultUnprotectedMove", {}, pMove); }
HRESULT CScripted::DefaultCWCircularBCMoveXYZ(BSTR* pMove) { return Call("DefaultCwCircularBcMove", {}, pMove); }
HRESULT CScripted::DefaultCCWCircularBCMoveXYZ(BSTR* pMove) { return Call("DefaultCcwCircularBcMove", {}, pMove); }

HRESULT CScripted::DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) {
  if (pUnitsMacro == nullptr || pUnitsExpected == nullptr || pUnitsAddress == nullptr) return E_POINTER;
  Bstr answer;
  HRESULT hr = session_.CallScriptProc("DefaultUnits", ScriptArgs().Int(inchmm), answer.out());
  if (hr != S_OK) return hr;
  int macro = 0, address = 0;
  double expected = 0.0;
  if (std::sscanf(session_.ResultBuffer(), "%d %lf %d", &macro, &expected, &address) < 3) return E_FAIL;
  *pUnitsMacro = static_cast<UINT>(macro);
  *pUnitsExpected = expected;
  *pUnitsAddress = static_cast<UINT>(address);
  return S_OK;
}

HRESULT CScripted::DefaultVariablesAddressRange(LONG* pLow, LONG* pHigh) {
  if (pLow == nullptr || pHigh == nullptr) return E_POINTER;
  int v[2];
  HRESULT hr = CallForInts("DefaultVariablesAddressRange", {}, v);
  if (hr == S_OK) *pLow = v[0], *pHigh = v[1];
  return hr;
}

HRESULT CScripted::DefaultInterfaceConnection(BSTR* pConnect) {
  if (pConnect == nullptr) return E_FAIL;
  if (Record() == nullptr) return E_POINTER;
  return Call("DefaultInterfaceConnection", ScriptArgs().Int(Record()->InterfaceType), pConnect);
}

HRESULT CScripted::DefaultToolCompensationAddress(INT offsettype, UINT* pLenWear, UINT* pLenGeo, UINT* pRadWear,
                                                  UINT* pRadGeo) {
  if (pLenWear == nullptr || pLenGeo == nullptr || pRadWear == nullptr || pRadGeo == nullptr) return E_POINTER;
  int v[4];
  HRESULT hr = CallForInts("DefaultToolCompensationAddress", ScriptArgs().Int(offsettype), v);
  if (hr != S_OK) return hr;
  *pLenWear = static_cast<UINT>(v[0]), *pLenGeo = static_cast<UINT>(v[1]);
  *pRadWear = static_cast<UINT>(v[2]), *pRadGeo = static_cast<UINT>(v[3]);
  return S_OK;
}

HRESULT CScripted::DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) {
  if (pLeftPrecision == nullptr || pRightPrecision == nullptr) return E_FAIL;
  int v[2];
  HRESULT hr = CallForInts("DefaultPrecision", {}, v);
  if (hr == S_OK) *pLeftPrecision = static_cast<UINT>(v[0]), *pRightPrecision = static_cast<UINT>(v[1]);
  return hr;
}

HRESULT CScripted::DefaultProgramFinish(BSTR* pResult) { return Call("DefaultProgramFinish", {}, pResult); }

// ---- Attach ----

HRESULT CScripted::SetMachineDef(LONG* newVal) {
  HRESULT hr = CController::SetMachineDef(newVal);
  if (hr != S_OK) return hr;
  const machines::MachineDefinition& r = *Record();
  SetFamilyName(r.MachineName);

  std::u16string programDir = r.ProgramDir;
  for (char16_t& c : programDir)
    if (c == u'\\') c = u'/';
  const std::u16string libraryDir = programDir + u"/NcControllers/";
  const std::u16string scriptDir = libraryDir + u"Scripted/";
  const std::u16string controllerScript = scriptDir + u"Scripted_" + r.MachineName + u".tcl";
  if (session_.Open(libraryDir, scriptDir + u"ScriptedHeader.tcl", controllerScript) == S_OK) return S_OK;
  // The message would start with the module's string resource 218, which the
  // module does not define.
  platform::ShowUserMessage(r.MachineName + u" " + platform::FromNarrow(session_.ResultText()),
                            kScriptMessageCaption);
  return E_FAIL;
}

HRESULT CScripted::get_ProbingAxes(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = 1;
  return S_OK;
}

// ---- Generation ----

HRESULT CScripted::ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const auto name = ScriptData(u"ProgramHeader", nc_progname);
  if (!name) return generation::RefusedHostText(pResult);
  const std::u16string safe = ScriptComment(comment);
  std::u16string_view text = platform::TrimBlanks(safe);
  if (text.empty()) text = kDefaultProgramComment;
  ScriptArgs args;
  args.Text(*name).Text(text).Int(Record()->VariablesBase).Text(Record()->SettingsBase).Text(Record()->MacroBase);
  return Call("ProgramHeader", args, pResult);
}

HRESULT CScripted::ProgramName(std::u16string_view progname, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const auto name = ScriptData(u"ProgramName", progname);
  if (!name) return generation::RefusedHostText(pResult);
  ScriptArgs args;
  args.Int(1).Int(Record()->MachineID).Letter(Record()->Units == 1 ? 'M' : 'I').Text(*name);
  return Call("ProgramName", args, pResult);
}

HRESULT CScripted::ProgramNumber(INT macronum, BSTR* pResult) {
  return Call("ProgramNumber", ScriptArgs().Int(macronum), pResult);
}

HRESULT CScripted::Evaluate(LONG high, LONG low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return Call("Evaluate", ScriptArgs().Int(4).Int(Record()->MachineID).Int(high).Int(low), pResult);
}

HRESULT CScripted::AlignmentID(INT high, INT low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return Call("AlignmentId", ScriptArgs().Int(13).Int(Record()->MachineID).Int(high).Int(low), pResult);
}

HRESULT CScripted::ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const auto probe = ScriptData(u"ProbeRadiusID", prbfile);
  const auto tip = probe ? ScriptData(u"ProbeRadiusID", tipfile) : std::nullopt;
  if (!tip) return generation::RefusedHostText(pResult);
  const machines::MachineDefinition& r = *Record();
  ScriptArgs args;
  args.Int(11).Int(r.MachineID).Text(*probe).Text(*tip).Int(r.ProbeSizeAddress).Int(r.LeftPrecison).Int(
      r.RightPrecision);
  return Call("ProbeRadiusId", args, pResult);
}

HRESULT CScripted::Comment(std::u16string_view comment, BSTR* pResult) {
  return Call("Comment", ScriptArgs().Text(ScriptComment(comment)), pResult);
}

HRESULT CScripted::UpdateLineTerminator(std::u16string_view line, BSTR* pResult) {
  return CController::UpdateLineTerminator(line, pResult);
}

HRESULT CScripted::OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  ScriptArgs args;
  args.Int(10).Int(r.MachineID).Int(high).Int(low).Int(index).Int(r.LeftPrecison).Int(r.RightPrecision).Int(
      r.TableAddress).Int(r.Table2Address);
  return Call("OutputStoredPointBc", args, pResult);
}

HRESULT CScripted::CircularMove(ULONG, double* pStart, double* pCenter, double* pEnd, LONG plndir, double speed,
                                BSTR* pResult) {
  if (pResult == nullptr || pStart == nullptr || pCenter == nullptr || pEnd == nullptr) return E_POINTER;
  const char16_t* plane;
  int first, second;
  switch (plndir) {
    case 1: case -1: plane = u"G19", first = 2, second = 1; break;
    case 2: case -2: plane = u"G18", first = 0, second = 2; break;
    case 3: case -3: plane = u"G17", first = 0, second = 1; break;
    default: return S_OK;  // no plane: no text
  }
  std::u16string text = plane;
  platform::AppendFormat(text, plndir < 0 ? "G02 %.5f %.5f %.5f %.5f %.1f \r\n" : "G03 %.5f %.5f %.5f %.5f %.1f \r\n",
                         pEnd[first], pEnd[second], pCenter[first] - pStart[first], pCenter[second] - pStart[second],
                         speed);
  return platform::ReturnBstr(pResult, text);
}

HRESULT CScripted::MoveWrist(double a, double b, BSTR* pbstr) {
  if (pbstr == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  ScriptArgs args;
  args.Real(a).Real(b).Text(r.WristAxis1).Text(r.WristAxis2).Int(r.NumberJoints).Text(r.WristUnlock1).Text(
      r.WristLock1).Text(r.WristUnlock2).Text(r.WristLock2).Real(r.MaxPositionVelocityTable);
  return Call("MoveWrist", args, pbstr);
}

HRESULT CScripted::TableMove(double a, double f, int32_t table, BSTR* pbstr) {
  if (pbstr == nullptr || Record() == nullptr) return E_POINTER;
  if (!NormaliseRotaryAngle(a, table)) return E_FAIL;
  const machines::MachineDefinition& r = *Record();
  const bool first = table == 0;
  ScriptArgs args;
  args.Real(a)
      .Text(first ? r.UnlockTable : r.UnlockTable2)
      .Text(first ? r.LockTable : r.LockTable2)
      .Letter(AxisLetter(first ? r.TableAxis : r.Table2Axis))
      .Real(f);
  return Call("MoveTable", args, pbstr);
}

HRESULT CScripted::MoveTable(double a, double f, BSTR* pbstr) { return TableMove(a, f, 0, pbstr); }
HRESULT CScripted::MoveTables(double a, double f, INT t, BSTR* pbstr) { return TableMove(a, f, t, pbstr); }

HRESULT CScripted::WorkOffsetAddresses(std::u16string_view WorkString, LONG* wx, LONG* wy, LONG* wz, LONG* wa,
                                       LONG* wb, LONG* wc) {
  LONG* outputs[] = {wx, wy, wz, wa, wb, wc};
  for (LONG* p : outputs)
    if (p == nullptr) return E_POINTER;
  int v[6];
  HRESULT hr = CallForInts("WorkOffsetAddresses", ScriptArgs().Words(WorkString), v);
  if (hr != S_OK) return hr;
  for (size_t i = 0; i < 6; ++i) *outputs[i] = v[i];
  return S_OK;
}

HRESULT CScripted::SetLocalVariable(LONG varnum, double varval, BSTR* pVal) {
  return Call("SetLocalVariable", ScriptArgs().Int(varnum).Real(varval), pVal);
}

HRESULT CScripted::IncrLocalVariable(LONG varnum, BSTR* pVal) {
  return Call("IncrLocalVariable", ScriptArgs().Int(varnum), pVal);
}

HRESULT CScripted::WaitLocalVariableZero(LONG varnum, BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  return Call("WaitLocalVariableZero", ScriptArgs().Int(varnum).Int(TakeLabel()), pVal);
}

HRESULT CScripted::DropIsNeeded(LONG* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  int value;
  HRESULT hr = CallForLeadingInt("DropIsNeeded", &value);
  *pVal = value != 0 ? 1 : 0;
  return hr;
}

HRESULT CScripted::MeasureIntoPartNeeded(LONG* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  int value;
  HRESULT hr = CallForLeadingInt("MeasureIntoPartNeeded", &value);
  *pVal = value != 0 ? 1 : 0;
  return hr;
}

HRESULT CScripted::PointReturnType(INT* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  return CallForLeadingInt("PointReturnType", pVal);
}

HRESULT CScripted::MoveTo(double x, double y, double z, double speed, LONG isProtected, BSTR* pResult) {
  return Call("MoveTo", ScriptArgs().Real(x).Real(y).Real(z).Real(speed).Int(isProtected != 0 ? 1 : 0), pResult);
}

HRESULT CScripted::Measure(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit,
                           double retract, INT measType, BSTR* pResult) {
  ScriptArgs args;
  args.Real(x).Real(y).Real(z).Real(dx).Real(dy).Real(dz).Real(speed).Real(prehit).Real(retract).Int(measType).Int(
      IncludesUtilMacros());
  return Call("Measure", args, pResult);
}

HRESULT CScripted::MakeProbingMacros(std::u16string_view, std::u16string_view, std::u16string_view,
                                     std::u16string_view, std::u16string_view, std::u16string_view) {
  return E_NOTIMPL;
}

HRESULT CScripted::PromptTraceField(std::u16string_view prompt, LONG high, LONG low, BSTR* pResult) {
  if (pResult == nullptr) return E_FAIL;
  if (Record() == nullptr) return E_POINTER;
  const auto text = ScriptData(u"PromptTraceField", prompt);
  if (!text) return generation::RefusedHostText(pResult);
  return Call("PromptTraceField", ScriptArgs().Int(20).Int(Record()->MachineID).Int(high).Int(low).Text(*text),
              pResult);
}

HRESULT CScripted::get_LoadProbeString(BSTR* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  return Call("GetLoadProbeString", ScriptArgs().Text(Record()->LoadProbeString), pVal);
}

HRESULT CScripted::get_ProgramStartString(BSTR* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  return Call("GetProgramStartString", ScriptArgs().Text(Record()->ProgramStartString), pVal);
}

HRESULT CScripted::get_EnableProbeString(BSTR* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  return Call("GetEnableProbeString", ScriptArgs().Text(Record()->EnableProbeString), pVal);
}

}  // namespace kolvane::dialects

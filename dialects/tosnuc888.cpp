#include "dialects/tosnuc888.h"

#include <cmath>
#include <memory>
#include <string>

#include "generation/circular_move.h"
#include "generation/hex_encode.h"
#include "generation/host_text.h"
#include "generation/result_records.h"
#include "generation/template_expansion.h"
#include "interactive/interactive_tosnuc888.h"
#include "machines/machine_codes.h"
#include "machines/variable_number.h"
#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kolvane::dialects {

namespace {

using generation::HostText;
using generation::HostTextConstruct;
using platform::AppendFormat;
using platform::Format;
using platform::ReturnBstr;

constexpr int32_t kTosnucFamilies = 1;
constexpr LONG kProbingAxes = 4;

// The probing cycle's result variables and the probe radius.
constexpr UINT kMeasurementAddress = 4000;  // X; Y and Z follow
constexpr INT kProbeRadiusAddress = 4402;

// No units macro: DefaultUnits proposes these placeholders.
constexpr UINT kUnitsMacro = 0;
constexpr UINT kUnitsAddress = 1;

// The tool word of the tool change: T<tool + kToolWordOffset>.
constexpr int64_t kToolWordOffset = 10000;

// The output channel of the OT statements and the variable reference that follows
// a literal text with no value.
constexpr int32_t kOutputChannel = 1;
constexpr std::u16string_view kNoValue = u"V0,1";

// The hexadecimal name travels in pieces of this many digits.
constexpr size_t kNamePieceLength = 16;

// The block label that ends the program.
using generation::kEndProgramLabel;

// A record as the output statement "[OT,1<parts>]" on the output channel.
std::u16string OutputRecord(std::u16string_view parts) { return Format("[OT,%d%s]\r\n", kOutputChannel, parts); }

// A literal text followed by the reference that prints nothing.
std::u16string Text(std::u16string_view text) { return Format("(%s)%s", text, kNoValue); }

}  // namespace

CTosnuc888::CTosnuc888() { SetMacroFamilies(kTosnucFamilies); }

HRESULT CTosnuc888::SetMachineDef(LONG* newVal) {
  return AttachWithOwnChannel(newVal, &MakeChannel<interactive::CInteractiveTosnuc888>);
}

HRESULT CTosnuc888::DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) {
  if (px == nullptr || py == nullptr || pz == nullptr) return E_POINTER;
  *px = kMeasurementAddress, *py = kMeasurementAddress + 1, *pz = kMeasurementAddress + 2;
  return S_OK;
}

HRESULT CTosnuc888::DefaultProbeRadiusAddress(INT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = kProbeRadiusAddress;
  return S_OK;
}

HRESULT CTosnuc888::get_ProbingAxes(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = kProbingAxes;
  return S_OK;
}

HRESULT CTosnuc888::DefaultInchMMTest(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return ReturnBstr(pResult, u"");
}

HRESULT CTosnuc888::DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) {
  if (pUnitsMacro == nullptr || pUnitsExpected == nullptr || pUnitsAddress == nullptr) return E_POINTER;
  *pUnitsMacro = kUnitsMacro, *pUnitsAddress = kUnitsAddress;
  *pUnitsExpected = inchmm != 0 ? 1.0 : 0.0;
  return S_OK;
}

HRESULT CTosnuc888::DefaultProgId(std::u16string_view prgid, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  const auto id = HostText(u"DefaultProgId", platform::TrimBlanks(prgid), HostTextConstruct::kProgramLine);
  if (!id) return generation::RefusedHostText(pResult);
  return ReturnBstr(pResult, *id);
}

HRESULT CTosnuc888::DefaultWorkOffsetString(BSTR* pResult) { return ReturnBstr(pResult, u""); }

HRESULT CTosnuc888::DefaultWorkOffsetName(std::u16string_view wofn, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  if (!HostText(u"DefaultWorkOffsetName", wofn, HostTextConstruct::kProgramLine))
    return generation::RefusedHostText(pResult);
  std::u16string name = platform::ToUpper(platform::TrimBlanks(wofn));
  const HRESULT hr = ReturnBstr(pResult, Format(name.starts_with(u'H') ? "G57%s\r\n" : "%s\r\n", wofn));
  if (hr == S_OK) SetDialectText(std::move(name));
  return hr;
}

HRESULT CTosnuc888::DefaultWorkOffset(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const std::u16string_view name = DialectText();
  if (!name.starts_with(u'H')) return ReturnBstr(pResult, u"");
  const auto offset = platform::ScanInt(name.substr(1));
  if (!offset || !interactive::IsTosnucWorkOffset(*offset)) return ReturnBstr(pResult, u"");
  const int32_t first = interactive::TosnucWorkOffsetVariable(*offset);
  return ReturnBstr(pResult, OutputRecord(Format("(%d %d )V%d,45,( )V%d,45,( )V%d,45", generation::kRecordWorkOffset,
                                                 Record()->MachineID, first, first + 1, first + 2)));
}

HRESULT CTosnuc888::DefaultLoadProbe(INT toolNumber, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  const auto word = machines::VariableNumber(toolNumber, kToolWordOffset, machines::kRecordNumbers);
  if (!word) {
    *pResult = nullptr;
    return E_FAIL;
  }
  return ReturnBstr(pResult, Format("T%d\r\nM06\r\nG43H%d\r\n", *word, toolNumber));
}

HRESULT CTosnuc888::DefaultToolOffset(INT, INT, INT, INT, BSTR* pResult) { return ReturnBstr(pResult, u""); }
HRESULT CTosnuc888::DefaultEnableProbe(BSTR* pResult) { return ReturnBstr(pResult, u""); }
HRESULT CTosnuc888::DefaultDisableProbe(BSTR* pResult) { return ReturnBstr(pResult, u""); }

HRESULT CTosnuc888::DefaultMeasurePointBCTP(BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = nullptr;
  return E_NOTIMPL;
}

HRESULT CTosnuc888::DefaultMeasurePointBCTPXY(BSTR* pResult) { return DefaultMeasurePointBCTP(pResult); }

HRESULT CTosnuc888::DefaultMeasurePointBCTPZ(BSTR* pResult) { return ReturnBstr(pResult, u"G201Z%zR%rQ1F%f"); }

HRESULT CTosnuc888::DefaultProtectedBCMoveXYZ(BSTR* pMove) { return ReturnBstr(pMove, u"G01X%xY%yZ%zF%v"); }

HRESULT CTosnuc888::DefaultMoveRotary(INT axisID, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  const char letter = axisID == 0 ? 'A' : axisID == 1 ? 'B' : 'C';
  return ReturnBstr(pResult, Format("G0%c", letter) + u"%.4f\r\n");
}

HRESULT CTosnuc888::DefaultEndProgram(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  std::u16string out = Format("N%d\r\n", kEndProgramLabel);
  if (r.InterfaceType == machines::kInterfaceJournalFiles) out += OutputRecord(Text(u"END"));
  if (!r.DisableProbeString.empty()) AppendFormat(out, "%s\r\n", r.DisableProbeString);
  if (!r.ProgramEndString.empty()) AppendFormat(out, "%s\r\n", r.ProgramEndString);
  return ReturnBstr(pResult, out);
}

HRESULT CTosnuc888::DefaultExecuteEnd(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const int32_t id = Record()->MachineID;
  return ReturnBstr(pResult, OutputRecord(Text(Format("%d %d", generation::kRecordExecuteEnd, id))) +
                                 OutputRecord(Text(Format("%d %d", generation::kRecordExecutionDone, id))));
}

// The single-axis template with the axis filled in: %z is the direction, %r the
// distance to probe (the travel plus prehit), and the template's Z letters become
// the letter of the axis probed.
HRESULT CTosnuc888::Measure(double x, double y, double z, double dx, double dy, double dz, double speed,
                            double prehit, double, INT measType, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const int32_t mode = measType % 4, axis = measType / 4;
  if (mode != 1) {
    *pResult = nullptr;
    return E_FAIL;
  }
  const machines::MachineDefinition& r = *Record();
  const double d = axis == machines::kAxisX ? dx : axis == machines::kAxisY ? dy : dz;
  const bool inch = r.Units == 0;
  const char* coordinate = inch ? "%.4f" : "%.3f";
  const char* feed = inch ? "%.2f" : "%.1f";
  std::u16string templ = r.ReqMeasStringZ;
  const std::u16string direction = Format("%.0f", d > 0 ? 1.0 : -1.0);
  const std::u16string feedText = Format(feed, speed), distance = Format(coordinate, std::fabs(d) + prehit);
  for (const char16_t* token : {u"%z", u"%Z"}) generation::ReplaceToken(templ, token, direction);
  for (const char16_t* token : {u"%v", u"%V", u"%f", u"%F"}) generation::ReplaceToken(templ, token, feedText);
  for (const char16_t* token : {u"%r", u"%R"}) generation::ReplaceToken(templ, token, distance);
  if (axis == machines::kAxisX || axis == machines::kAxisY) {
    const std::u16string letter(1, machines::AxisLetter(static_cast<size_t>(axis)));
    for (const char16_t* zLetter : {u"Z", u"z"}) generation::ReplaceToken(templ, zLetter, letter);
  }
  return ReturnBstr(pResult, Format("G200X%.4fY%.4fZ%.4fQ1\r\n", x, y, z) + templ);
}

HRESULT CTosnuc888::ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  // The name is a block of its own and stands in a comment.
  if (!HostText(u"ProgramHeader", nc_progname, HostTextConstruct::kProgramLine) ||
      !HostText(u"ProgramHeader", nc_progname, HostTextConstruct::kParenthesisedText))
    return generation::RefusedHostText(pResult);
  const std::u16string_view rest = nc_progname.empty() ? nc_progname : nc_progname.substr(1);
  std::u16string out = Format("%s\r\n( PROGRAM %s )\r\n", nc_progname, rest);
  const std::u16string safe = generation::SafeCommentText(comment, HostTextConstruct::kParenthesisedComment);
  const std::u16string_view trimmed = platform::TrimBlanks(safe);
  if (!trimmed.empty()) AppendFormat(out, "(%s)\r\n", trimmed);
  AppendFormat(out, "G%d\r\nG90\r\nG80\r\nG40\r\nG17\r\nG73Z[V1203]\r\n", Record()->Units == 1 ? 71 : 70);
  return ReturnBstr(pResult, out);
}

HRESULT CTosnuc888::ProgramName(std::u16string_view progname, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  const std::u16string name = generation::HexEncode(progname);
  std::u16string out;
  if (r.InterfaceType == machines::kInterfaceJournalFiles) out = OutputRecord(Text(u"START"));
  const auto piece = [&](int32_t code, std::u16string_view text) {
    out += OutputRecord(Text(Format("%d %d", code, r.MachineID)) + Text(text));
  };
  piece(generation::kRecordContinued,
        Format("%d %d %c", generation::kRecordProgramName, r.MachineID, generation::UnitsLetter(r.Units)));
  const auto pieces = generation::RecordPieces(name, kNamePieceLength);
  for (size_t p = 0; p < pieces.size(); ++p) piece(generation::RecordPieceCode(p, pieces.size()), pieces[p]);
  return ReturnBstr(pResult, out);
}

HRESULT CTosnuc888::Evaluate(LONG high, LONG low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return ReturnBstr(pResult, OutputRecord(Text(Format("%d %d", generation::kRecordEvaluate, Record()->MachineID)) +
                                          u"," + Text(Format("%ld %ld", high, low))));
}

HRESULT CTosnuc888::AlignmentID(INT high, INT low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return ReturnBstr(pResult, OutputRecord(Text(Format("%d %d", generation::kRecordAlignment, Record()->MachineID)) +
                                          u"," + Text(Format("%ld %ld", high, low))));
}

HRESULT CTosnuc888::ProbeRadiusID(std::u16string_view, std::u16string_view, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const int32_t id = Record()->MachineID;
  std::u16string out = u"[SV,V1=V4402/2.0]\r\n";
  out += OutputRecord(Format("(%d %d P T )V1,45", generation::kRecordProbeRadius, id));
  out += OutputRecord(
      Format("(%d %d P T )V4403,45,( )V4404,45,( )V4401,45,( )V1,45", generation::kRecordProbeTool, id));
  return ReturnBstr(pResult, out);
}

HRESULT CTosnuc888::OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  std::u16string parts = Format("(%d %d %d)%s,(%d %d )V%d,45,( )V%d,45,( )V%d,45", generation::kRecordStoredPoint,
                                r.MachineID, high, kNoValue, low, index, r.RptMeasX, r.RptMeasY, r.RptMeasZ);
  for (int32_t address : {r.TableAddress, r.Table2Address})
    parts += address < 1 ? u"," + Text(u" 0.0") : Format(",( )V%d,45", address);
  EndEdgeMeasurement();  // the point of an edge measurement is reported
  return ReturnBstr(pResult, OutputRecord(parts));
}

HRESULT CTosnuc888::PromptTraceField(std::u16string_view prompt, LONG high, LONG low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  if (!HostText(u"PromptTraceField", prompt, HostTextConstruct::kParenthesisedText))
    return generation::RefusedHostText(pResult);
  const std::u16string record = Format("[OT,%d(%d %d %ld %ld %s]", kOutputChannel, generation::kRecordPrompt,
                                       Record()->MachineID, high, low, prompt);
  return Comment(record, pResult);
}

HRESULT CTosnuc888::CircularMove(ULONG, double* pStart, double* pCenter, double* pEnd, LONG plndir, double speed,
                                 BSTR* pResult) {
  return CircularMoveWith(generation::CentreWords::kAbsolute, u"\r\n", pStart, pCenter, pEnd, plndir, speed,
                          pResult);
}

HRESULT CTosnuc888::DropIsNeeded(LONG* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  *pVal = 1;
  return S_OK;
}

HRESULT CTosnuc888::PointReturnType(INT* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  *pVal = 2;
  return S_OK;
}

}  // namespace kolvane::dialects

// COkuma: the generation operations. Result records are PUT statements, written by
// the write statement: "PUT '<text>'" puts text, "PUT VSnn,10" a variable's value,
// "PUT,1" a separator and "PUT $0D0A" the record's end; WRITE emits everything put
// since the last WRITE.
#include <string>

#include "dialects/okuma.h"
#include "dialects/okuma_constants.h"
#include "dialects/okuma_mazak_defaults.h"
#include "generation/hex_encode.h"
#include "generation/host_text.h"
#include "generation/offset_numbers.h"
#include "generation/result_records.h"
#include "machines/machine_codes.h"
#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kolvane::dialects {

using generation::HostText;
using generation::HostTextConstruct;
using generation::OffsetNumber;
using generation::RefusedHostText;
using platform::AppendFormat;
using platform::Format;
using platform::ReturnBstr;
using namespace okuma;

namespace {

constexpr std::u16string_view kFieldSeparator = u"PUT,1\r\n";
constexpr std::u16string_view kRecordEnd = u"PUT $0D0A\r\n";

// The program name travels in pieces of this many hexadecimal digits.
constexpr size_t kNamePieceLength = 8;

// "PUT VSnn,10" and what follows the field (a separator or the record's end).
void AppendVariableField(std::u16string& out, int32_t variable, std::u16string_view after) {
  AppendFormat(out, "PUT VS%d,10\r\n", variable);
  out += after;
}

// A whole record of one PUT text: "PUT '<code> <id> <text>'" and the record's end.
void AppendPutRecord(std::u16string& out, int32_t code, int32_t machineId, std::u16string_view text) {
  AppendFormat(out, "PUT '%d %d %s'\r\n", code, machineId, text);
  out += kRecordEnd;
}

// Every line of block (each ended by CR LF) enclosed in parentheses.
std::u16string CommentEachLine(std::u16string_view block) {
  std::u16string out;
  for (size_t end; (end = block.find(u"\r\n")) != std::u16string_view::npos; block.remove_prefix(end + 2))
    AppendFormat(out, "(%s)\r\n", block.substr(0, end));
  return out;
}

}  // namespace

HRESULT COkuma::ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  const auto name = HostText(u"ProgramHeader", nc_progname, HostTextConstruct::kProgramLine);
  if (!name) return RefusedHostText(pResult);
  std::u16string out = *name + u"\r\n";
  const std::u16string_view trimmed = platform::TrimWhiteSpace(comment);
  if (!trimmed.empty())
    AppendFormat(out, "(%s)\r\n", *HostText(u"ProgramHeader", trimmed, HostTextConstruct::kParenthesisedComment));
  return ReturnBstr(pResult, out);
}

// The head "1 <id> <units letter> " goes in a record of its own, written together
// with the first piece of the name; each piece is then written at once.
HRESULT COkuma::ProgramName(std::u16string_view progname, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const int32_t id = Record()->MachineID;
  const std::u16string hex = generation::HexEncode(progname);
  std::u16string out;
  if (WritesResultFile()) {
    out = kOpenResultFile;
    out += u"\r\n";
  }
  const std::u16string head =
      Format("%d %d %c ", generation::kRecordProgramName, id, generation::UnitsLetter(Record()->Units));
  AppendPutRecord(out, generation::kRecordContinued, id, head);
  const auto pieces = generation::RecordPieces(hex, kNamePieceLength);
  for (size_t p = 0; p < pieces.size(); ++p) {
    AppendPutRecord(out, generation::RecordPieceCode(p, pieces.size()), id, pieces[p]);
    out += WriteStatement();
  }
  return ReturnBstr(pResult, out);
}

HRESULT COkuma::ProgramNumber(INT macronum, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  return ReturnBstr(pResult, Format("(O%d)", macronum));
}

HRESULT COkuma::ElementRecord(int32_t code, int64_t high, int64_t low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  std::u16string out = RecordHead(code);
  AppendFormat(out, "PUT '%ld %ld'\r\n", high, low);
  out += kRecordEnd;
  out += WriteStatement();
  return ReturnBstr(pResult, out);
}

HRESULT COkuma::Evaluate(LONG high, LONG low, BSTR* pResult) {
  return ElementRecord(generation::kRecordEvaluate, high, low, pResult);
}

HRESULT COkuma::AlignmentID(INT high, INT low, BSTR* pResult) {
  return ElementRecord(generation::kRecordAlignment, high, low, pResult);
}

HRESULT COkuma::ProbeRadiusID(std::u16string_view /*prbfile*/, std::u16string_view /*tipfile*/, BSTR* pResult) {
  return ReturnBstr(pResult, u"");
}

HRESULT COkuma::OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  std::u16string out = RecordHead(generation::kRecordStoredPoint);
  AppendFormat(out, "PUT '%ld %ld %d '\r\n", high, low, index);
  if (r.NumProbingAxes == 0) {
    for (int32_t axis = machines::kAxisX; axis <= machines::kAxisZ; ++axis)
      AppendVariableField(out, kAxisVariable + axis, kFieldSeparator);
    if (r.TableAddress > 0)
      AppendVariableField(out, kTable1Variable, kFieldSeparator);
    else
      out += u"PUT '0.0'\r\nPUT,1\r\n";
    if (r.Table2Address > 0)
      AppendVariableField(out, kTable2Variable, kRecordEnd);
    else
      out += u"PUT '0.0'\r\nPUT $0D0A\r\n";
  } else {
    // The single-axis hit left its target in the axis's variable: the measured
    // value is the actual position less the machine, fixture and (for Z) tool
    // offsets.
    for (int32_t axis = machines::kAxisX; axis <= machines::kAxisZ; ++axis) {
      const int32_t variable = kAxisVariable + axis;
      if (measureAxis_ == axis) {
        const char16_t letter = machines::AxisLetter(axis);
        AppendFormat(out, "VS%d=VSAP%c-VMOF%c", variable, letter, letter);
        if (fixtureOffsetNumber_ > 0) AppendFormat(out, "-VZOF%c[%d]", letter, fixtureOffsetNumber_);
        if (axis == machines::kAxisZ) AppendFormat(out, "-VTOFH[%d]", r.ToolLocation);
        out += u"\r\n";
      }
      AppendVariableField(out, variable, kFieldSeparator);
    }
    if (r.TableAddress > 0) {
      const char16_t letter = machines::RotaryAxisLetter(r.TableAxis);
      AppendFormat(out, "VS%d=VSAP%c-VMOF%c\r\n", kTable1Variable, letter, letter);
      AppendVariableField(out, kTable1Variable, kRecordEnd);
    } else {
      out += u"PUT '0.0'\r\nPUT $0D0A\r\n";
    }
  }
  out += WriteStatement();
  EndEdgeMeasurement();
  return ReturnBstr(pResult, out);
}

HRESULT COkuma::CircularMove(ULONG /*cAxes*/, double* pStart, double* pCenter, double* pEnd, LONG plndir,
                             double speed, BSTR* pResult) {
  return CircularMoveWith(generation::CentreWords::kAbsolute, u"\r\n", pStart, pCenter, pEnd, plndir, speed,
                          pResult);
}

HRESULT COkuma::MoveTables(double a, double f, INT t, BSTR* pbstr) {
  if (pbstr == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  // One condition chooses the table, for its limits and for its texts alike.
  const bool second = t >= 1;
  if (!NormaliseRotaryAngle(a, second ? 1 : 0)) return E_FAIL;
  const auto program = OffsetNumber(r.MacroBase, second ? kTable2Program : kTable1Program);
  if (!program || r.NumberTables < (second ? 2 : 1)) return ReturnNumberedText(pbstr, std::nullopt);
  const std::u16string& unlock = second ? r.UnlockTable2 : r.UnlockTable;
  const std::u16string& lock = second ? r.LockTable2 : r.LockTable;
  std::u16string out;
  if (!unlock.empty()) out = unlock + u"\r\n";
  AppendFormat(out, "CALL O%d P%c=%.2f PF=%.1f\r\n", *program,
               machines::RotaryAxisLetter(second ? r.Table2Axis : r.TableAxis), a, f);
  if (!lock.empty()) out += lock + u"\r\n";
  return ReturnBstr(pbstr, out);
}

HRESULT COkuma::IncrLocalVariable(LONG /*varnum*/, BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  return ReturnBstr(pVal, Format("VS%d = VS%d + 1.0\r\n", kSyncVariable, kSyncVariable));
}

HRESULT COkuma::WaitLocalVariableZero(LONG /*varnum*/, BSTR* pVal) { return ReturnBstr(pVal, u""); }

HRESULT COkuma::DropIsNeeded(LONG* pVal) { return OneWithRecord(Record(), pVal); }

HRESULT COkuma::PointReturnType(INT* pVal) { return OneWithRecord(Record(), pVal); }

HRESULT COkuma::Measure(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit,
                        double retract, INT measType, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const int32_t kind = measType % 4;
  const int32_t axis = measType / 4;
  measureAxis_ = axis;
  if (kind == 3) return CController::Measure(x, y, z, dx, dy, dz, speed, prehit, retract, measType, pResult);
  if (kind != 1) {
    *pResult = nullptr;
    return E_FAIL;
  }
  return ReturnBstr(pResult, SingleAxisHit(x, y, z, speed, axis));
}

// The target variables, then ReqMeasStringZ upper-cased with the axis's target
// for %Z and the speed for %V and %F; an X or Y hit renames Z to its own letter and
// asks for its own PMOD.
std::u16string COkuma::SingleAxisHit(double x, double y, double z, double speed, int32_t axis) const {
  const int32_t decimals = Record()->Units != 0 ? 3 : 4;
  std::u16string templ = platform::ToUpper(Record()->ReqMeasStringZ);
  const double target = axis == machines::kAxisX ? x : axis == machines::kAxisY ? y : z;
  generation::ReplaceToken(templ, u"%Z", Format("%.*f", decimals, target));
  const std::u16string feed = Format("%.2f", speed);
  generation::ReplaceToken(templ, u"%V", feed);
  generation::ReplaceToken(templ, u"%F", feed);
  if (axis == machines::kAxisX || axis == machines::kAxisY) {
    const char16_t letter = machines::AxisLetter(axis);
    for (char16_t& c : templ)
      if (c == u'Z') c = letter;
    generation::ReplaceToken(templ, u"PMOD=3", axis == machines::kAxisX ? u"PMOD=1" : u"PMOD=2");
  }
  return Format("VS%d=%.*f VS%d=%.*f VS%d=%.*f\r\n", kAxisVariable, decimals, x, kAxisVariable + 1, decimals, y,
                kAxisVariable + 2, decimals, z) +
         templ;
}

HRESULT COkuma::PromptTraceField(std::u16string_view prompt, LONG high, LONG low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  // The prompt is a PUT text inside a comment: both must hold it as it is.
  if (!HostText(u"PromptTraceField", prompt, HostTextConstruct::kPutText) ||
      !HostText(u"PromptTraceField", prompt, HostTextConstruct::kParenthesisedText))
    return RefusedHostText(pResult);
  std::u16string block = RecordHead(generation::kRecordPrompt);
  AppendFormat(block, "PUT '%ld %ld '\r\n", high, low);
  AppendFormat(block, "PUT '%s'\r\n", prompt);
  block += WriteStatement();
  // Each line a comment of its own, so that none of the record runs.
  const std::u16string out = CommentEachLine(block);
  return ReturnBstr(pResult, out);
}

}  // namespace kolvane::dialects

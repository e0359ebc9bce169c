#include "dialects/acramatic950.h"

#include <algorithm>
#include <memory>
#include <string>

#include "generation/hex_encode.h"
#include "generation/host_text.h"
#include "generation/result_records.h"
#include "interactive/interactive_acramatic950.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kolvane::dialects {

namespace {

using generation::HostText;
using generation::HostTextConstruct;
using generation::kEndProgramLabel;
using platform::AppendFormat;
using platform::Format;
using platform::ReturnBstr;

// The probing subroutine that DefaultEndProgram defines and every measurement
// calls, and the label that ends it (where a hit continues).
constexpr int32_t kProbeSubroutine = 222;
constexpr int32_t kProbeSubroutineEnd = 6666;

// How many hexadecimal digits of the tip name the last piece of record 12 carries.
constexpr size_t kTipDigitsInLastPiece = 2;

}  // namespace

CAcramatic950::CAcramatic950()
    : CAcramatic(Format("(CLS,L%d X%%x Y%%y Z%%z)\r\nG11E[M245]=0L%d\r\n", kProbeSubroutine, kEndProgramLabel)) {
  SetRecordStatement(u"(PRT,=\"", u"\")\r\n");  // a print statement
}

HRESULT CAcramatic950::SetMachineDef(LONG* newVal) {
  return AttachWithOwnChannel(newVal, &MakeChannel<interactive::CInteractiveAcramatic950>);
}

HRESULT CAcramatic950::DefaultLoadProbe(INT toolNumber, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  return ReturnBstr(pResult, Format("M06T%d\r\n", toolNumber));
}

HRESULT CAcramatic950::DefaultDisableProbe(BSTR* pResult) { return ReturnBstr(pResult, u"M52\r\nM2\r\n"); }

HRESULT CAcramatic950::DefaultWorkOffset(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  std::u16string out = u"G10=[T1]V[M16]-[M31]\r\nG10=[T2]V[M17]-[M32]\r\nG10=[T3]V[M18]-[M33]\r\n";
  out += RecordStatement(Format("%d %d ;[T1]:9.4; ;[T2]:9.4; ;[T3]:9.4;", generation::kRecordWorkOffset,
                            Record()->MachineID));
  return ReturnBstr(pResult, out);
}

HRESULT CAcramatic950::DefaultEndProgram(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  std::u16string out = Format("Q%d\r\n%s\r\n", kEndProgramLabel, r.DisableProbeString);
  if (!r.ProgramEndString.empty()) AppendFormat(out, "%s\r\n", r.ProgramEndString);
  // The probing subroutine: a probing move to the point passed; a hit jumps to its
  // end, a miss shows the message and sends record 15 first.
  AppendFormat(out, "(DFS, L%d)\r\nG51X[P2]Y[P3]Z[P4]\r\nG11E[M245]=1L%d\r\n", kProbeSubroutine, kProbeSubroutineEnd);
  out += u"(MSG,=\"Probe Point Not Found\")\r\n";
  out += RecordStatement(Format("%d %d", generation::kRecordProbeMissed, r.MachineID));
  AppendFormat(out, "Q%d(ENS)\r\n", kProbeSubroutineEnd);
  return ReturnBstr(pResult, out);
}

HRESULT CAcramatic950::ProgramName(std::u16string_view progname, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  const std::u16string payload = Format("%d %d %c %s", generation::kRecordProgramName, r.MachineID,
                                        generation::UnitsLetter(r.Units), generation::HexEncode(progname));
  const auto pieces = generation::RecordPieces(payload);
  if (pieces.size() < 2) return ReturnBstr(pResult, RecordStatement(payload));
  std::u16string out;
  for (size_t p = 0; p < pieces.size(); ++p)
    out += RecordStatement(Format("%d %d %s", generation::RecordPieceCode(p, pieces.size()), r.MachineID, pieces[p]));
  return ReturnBstr(pResult, out);
}

HRESULT CAcramatic950::ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  const int32_t id = r.MachineID, tool = r.ToolLocation;
  const std::u16string probe = generation::HexEncode(prbfile), tip = generation::HexEncode(tipfile);
  // Record 12 is cut inside the tip name: its last two digits open the last piece.
  const size_t cut = tip.size() - std::min(tip.size(), kTipDigitsInLastPiece);
  const std::u16string_view tipHead = std::u16string_view(tip).substr(0, cut);
  const std::u16string_view tipTail = std::u16string_view(tip).substr(cut);
  std::u16string out = u"G10=[T1]V([CYP,15,V]+[CYP,16,V]+[CYP,17,V]+[CYP,18,V])/4\r\n";
  out += RecordStatement(Format("%d %d %s %s ;[T1]:9.4;", generation::kRecordProbeRadius, id, probe, tip));
  out += RecordStatement(Format("%d %d %d %d %s %s", generation::kRecordContinued, id, generation::kRecordProbeTool, id,
                            probe, tipHead));
  out += RecordStatement(Format("%d %d %s ;[TWR,%d,X]:9.4; ;[TWR,%d,Y]:9.4; ;[TDA,%d,L]:9.4; ;[T1]:9.4;",
                            generation::kRecordLastPiece, id, tipTail, tool, tool, tool));
  return ReturnBstr(pResult, out);
}

HRESULT CAcramatic950::OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  std::u16string text = Format("%d %d %d %d %d ;[M%d]:9.4; ;[M%d]:9.4; ;[M%d]:9.4;", generation::kRecordStoredPoint,
                               r.MachineID, high, low, index, r.RptMeasX, r.RptMeasY, r.RptMeasZ);
  text += r.TableAddress < 1 ? std::u16string(u" 0.0 ") : Format(" ;[M%d]:9.4;", r.TableAddress);
  text += r.Table2Address < 1 ? std::u16string(u" 0.0") : Format(" ;[M%d]:9.4;", r.Table2Address);
  EndEdgeMeasurement();  // the point of an edge measurement is reported
  return ReturnBstr(pResult, RecordStatement(text));
}

HRESULT CAcramatic950::PromptTraceField(std::u16string_view prompt, LONG high, LONG low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  if (!HostText(u"PromptTraceField", prompt, HostTextConstruct::kQuotedString))
    return generation::RefusedHostText(pResult);
  const std::u16string record =
      Format("(PRT,=\"%d %d %ld %ld %s\")", generation::kRecordPrompt, Record()->MachineID, high, low, prompt);
  return Comment(record, pResult);
}

}  // namespace kolvane::dialects

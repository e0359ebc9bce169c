#include "dialects/acramatic2100.h"

#include <memory>
#include <utility>

#include "generation/host_text.h"
#include "generation/result_records.h"
#include "interactive/interactive_acramatic2100.h"
#include "machines/machine_codes.h"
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

// The label of the alarm block that a probing move which did not trigger jumps to,
// and the prefix of the labels that the measurement templates name.
constexpr int32_t kProbeAlarmLabel = 6666;
constexpr std::u16string_view kTemplateLabelPrefix = u"_";

// The cycle whose parameters hold the tip radii in the plain variant.
constexpr int32_t kTipRadiusCycle = 2;

// The name as the control's quoted texts spell it: every backslash doubled.
std::u16string DoubledBackslashes(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    out.push_back(c);
    if (c == u'\\') out.push_back(c);
  }
  return out;
}

// A name for a record's quoted text: refused (nullopt, with the user's message)
// when it would end the text, else spelt with doubled backslashes.
std::optional<std::u16string> QuotedName(std::u16string_view operation, std::u16string_view name) {
  if (!HostText(operation, name, HostTextConstruct::kQuotedString)) return std::nullopt;
  return DoubledBackslashes(name);
}

}  // namespace

CSiemensA2100::CSiemensA2100()
    : CAcramatic(Format("G51 X%%x Y%%y Z%%z\r\n(IF [$PROBE_HIT] EQ 0 GOTO [%s%d])\r\n", kTemplateLabelPrefix,
                        kProbeAlarmLabel)) {
  SetOutputCommand(u"");
}

CSiemensA2100::CSiemensA2100(std::u16string outputCommand) : CSiemensA2100() {
  SetOutputCommand(std::move(outputCommand));
  followsInterface_ = false;
}

HRESULT CSiemensA2100::SetMachineDef(LONG* newVal) {
  const HRESULT hr = AttachWithOwnChannel(newVal, &MakeChannel<interactive::CInteractiveSiemensA2100>);
  if (hr == S_OK && followsInterface_) ChooseOutputCommand();
  return hr;
}

void CSiemensA2100::ChooseOutputCommand() {
  if (Record() == nullptr) return;
  if (Record()->InterfaceType == machines::kInterfaceJournalFiles) {
    SetOutputCommand(u"WTF");
  } else {
    NameSerialDevice();
    SetOutputCommand(Format("COM,\"%s\"", SerialDevice()));
  }
}

void CSiemensA2100::SetOutputCommand(std::u16string command) {
  // "(<command>,\"<record>\n\r\")", the record's text ended by the characters \n\r.
  SetRecordStatement(Format("(%s,\"", command), u"\\n\\r\")\r\n");
  outputCommand_ = std::move(command);
}

std::u16string CSiemensA2100::AlarmBlock(std::u16string_view labelPrefix) const {
  std::u16string out = Format("(GOTO [%s%d])\r\n[%s%d]\r\n", labelPrefix, kEndProgramLabel, labelPrefix,
                              kProbeAlarmLabel);
  out += u"(ALM,\"Probe Point Not Found\")\r\n";
  out += RecordStatement(Format("%d %d", generation::kRecordProbeMissed, Record()->MachineID));
  AppendFormat(out, "[%s%d]\r\n", labelPrefix, kEndProgramLabel);
  return out;
}

HRESULT CSiemensA2100::DefaultLoadProbe(INT toolNumber, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  return ReturnBstr(pResult, Format("M6T%d\r\n", toolNumber));
}

HRESULT CSiemensA2100::DefaultDisableProbe(BSTR* pResult) { return ReturnBstr(pResult, u""); }

HRESULT CSiemensA2100::DefaultWorkOffset(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  std::u16string out;
  for (char16_t axis : {u'X', u'Y', u'Z'})
    AppendFormat(out, "[#D%c] = ([$CURPOS_MCH(%c)] - [$CURPOS_PGM(%c)])\r\n", axis, axis, axis);
  out += RecordStatement(Format("%d %d ;[#DX]:9.4; ;[#DY]:9.4; ;[#DZ]:9.4;", generation::kRecordWorkOffset,
                            Record()->MachineID));
  return ReturnBstr(pResult, out);
}

HRESULT CSiemensA2100::DefaultEndProgram(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  std::u16string out = AlarmBlock(kTemplateLabelPrefix);
  // On the file interface the program closes DATA.TXT and leaves DONE.TXT behind.
  if (r.InterfaceType == machines::kInterfaceJournalFiles)
    out += u"(FIL,F3)\r\n(FIL,\"DONE.TXT\")\r\n(WTF,\"TATA\")\r\n(FIL,F3)\r\n";
  AppendFormat(out, "%s\r\n", r.DisableProbeString);
  if (!r.ProgramEndString.empty()) AppendFormat(out, "%s\r\n", r.ProgramEndString);
  return ReturnBstr(pResult, out);
}

HRESULT CSiemensA2100::ProgramName(std::u16string_view progname, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const auto name = QuotedName(u"ProgramName", progname);
  if (!name) return generation::RefusedHostText(pResult);
  ChooseOutputCommand();
  const machines::MachineDefinition& r = *Record();
  std::u16string out;
  if (r.InterfaceType == machines::kInterfaceJournalFiles) out = u"(FIL,\"DATA.TXT\")\r\n";
  out += RecordStatement(
      Format("%d %d %c %s", generation::kRecordProgramName, r.MachineID, generation::UnitsLetter(r.Units), *name));
  return ReturnBstr(pResult, out);
}

std::optional<std::u16string> CSiemensA2100::ProbeRadiusLines(std::u16string_view prbfile,
                                                              std::u16string_view tipfile, int32_t cycle) const {
  const auto probe = QuotedName(u"ProbeRadiusID", prbfile);
  if (!probe) return std::nullopt;
  const auto tip = QuotedName(u"ProbeRadiusID", tipfile);
  if (!tip) return std::nullopt;
  const int32_t id = Record()->MachineID, tool = Record()->ToolLocation;
  std::u16string out = Format(
      "[#TIPRAD] = ([$CYCLE_PARAMS(%d)X_POS_TIP] + [$CYCLE_PARAMS(%d)X_NEG_TIP] + [$CYCLE_PARAMS(%d)Y_POS_TIP] + "
      "[$CYCLE_PARAMS(%d)Y_NEG_TIP])/4\r\n",
      cycle, cycle, cycle, cycle);
  out += RecordStatement(Format("%d %d %s %s ;[#TIPRAD]:9.4;", generation::kRecordProbeRadius, id, *probe, *tip));
  out += RecordStatement(Format(
      "%d %d %s %s ;[$TOOL_DATA(%d)X_PRB_OFFSET]:9.4; ;[$TOOL_DATA(%d)Y_PRB_OFFSET]:9.4; "
      ";[$TOOL_DATA(%d)LENGTH]:9.4; ;[#TIPRAD]:9.4;",
      generation::kRecordProbeTool, id, *probe, *tip, tool, tool, tool));
  return out;
}

HRESULT CSiemensA2100::ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const auto lines = ProbeRadiusLines(prbfile, tipfile, kTipRadiusCycle);
  if (!lines) return generation::RefusedHostText(pResult);
  return ReturnBstr(pResult, *lines);
}

HRESULT CSiemensA2100::OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  const int32_t decimals = r.Units == 1 ? 4 : 5;
  std::u16string text = Format("%d %d %d %d %d", generation::kRecordStoredPoint, r.MachineID, high, low, index);
  for (char16_t axis : {u'X', u'Y', u'Z'}) AppendFormat(text, " ;[$PRB_POS_PC(%c)]:9.%d;", axis, decimals);
  // An empty second table is written " 0.0) ", the form the host has always read.
  text += r.TableAddress < 1 ? std::u16string(u" 0.0") : Format(" ;[M%d]:9.%d;", r.TableAddress, decimals);
  text += r.Table2Address < 1 ? std::u16string(u" 0.0) ") : Format(" ;[M%d]:9.%d;", r.Table2Address, decimals);
  EndEdgeMeasurement();  // the point of an edge measurement is reported
  return ReturnBstr(pResult, RecordStatement(text));
}

HRESULT CSiemensA2100::PromptTraceField(std::u16string_view prompt, LONG high, LONG low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  if (!HostText(u"PromptTraceField", prompt, HostTextConstruct::kQuotedString))
    return generation::RefusedHostText(pResult);
  const std::u16string record = Format("(%s,=\"%d %d %ld %ld %s\\n\\r\")", outputCommand_, generation::kRecordPrompt,
                                       Record()->MachineID, high, low, prompt);
  return Comment(record, pResult);
}

HRESULT CSiemensA2100::WorkOffsetAddresses(std::u16string_view WorkString, LONG* wx, LONG* wy, LONG* wz, LONG* wa,
                                           LONG* wb, LONG* wc) {
  return DatumRowWorkOffsetAddresses(WorkString, wx, wy, wz, wa, wb, wc);
}

}  // namespace kolvane::dialects

#include "dialects/acramatic2100_pi.h"

#include "focas/macro_block.h"
#include "generation/hex_encode.h"
#include "generation/host_text.h"
#include "generation/result_records.h"
#include "machines/variable_number.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kolvane::dialects {

namespace {

using platform::AppendFormat;
using platform::Format;
using platform::ReturnBstr;

// The journal file that the header opens and the records are written into.
constexpr std::u16string_view kJournalFile = u"C:\\Journal\\Measurement.cnj";

// The variables of the hand-over, from VariablesBase: the synchronisation variable
// the host clears, a second one cleared with it, and the probed position.
constexpr int32_t kSynchronisationVariable = focas::kMvReadWrite;
constexpr int32_t kSecondSynchronisationVariable = focas::kMvSynch;
constexpr int32_t kProbedPositionVariable = focas::kMvAxisTemp;  // X; Y and Z follow

// The code with which ProbeRadiusID hands over.
constexpr int32_t kProbeRadiusSynchronisation = 6;

// A failed operation's result: no text.
HRESULT Refused(HRESULT hr, BSTR* pResult) {
  *pResult = nullptr;
  return hr;
}

}  // namespace

CSiemensA2100PI::CSiemensA2100PI() : CSiemensA2100(u"WTF") {}

std::optional<std::u16string> CSiemensA2100PI::Variable(int32_t offset) const {
  const auto number = machines::VariableNumber(Record()->VariablesBase, offset, machines::kRecordNumbers);
  if (!number) return std::nullopt;
  return Format("[%s%d]", variablePrefix_, *number);
}

std::optional<std::u16string> CSiemensA2100PI::Synchronisation(int32_t code) const {
  const auto variable = Variable(kSynchronisationVariable);
  if (!variable) return std::nullopt;
  return Format("(CLS \"%s\")\r\n%s = %ld \r\n", synchronisationName_, *variable, code);
}

HRESULT CSiemensA2100PI::WithSynchronisation(std::u16string text, int32_t code, BSTR* pResult) const {
  const auto synchronisation = Synchronisation(code);
  if (!synchronisation) return Refused(E_FAIL, pResult);
  return ReturnBstr(pResult, text + *synchronisation);
}

HRESULT CSiemensA2100PI::DefaultEndProgram(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  const auto x = Variable(kProbedPositionVariable + machines::kAxisX);
  const auto y = Variable(kProbedPositionVariable + machines::kAxisY);
  const auto z = Variable(kProbedPositionVariable + machines::kAxisZ);
  const auto waitVariable = machines::VariableNumber(r.VariablesBase, kSynchronisationVariable, machines::kRecordNumbers);
  if (!x || !y || !z || !waitVariable) return Refused(E_FAIL, pResult);
  std::u16string out = AlarmBlock(labelPrefix_);
  out += u"(FIL, [F2])M30\r\n";
  AppendFormat(out, "(DFS \"%s\")\r\n", synchronisationName_);
  platform::Bstr wait;
  const HRESULT hr = WaitLocalVariableZero(*waitVariable, wait.out());
  if (hr != S_OK) return Refused(hr, pResult);
  out += wait.view();
  AppendFormat(out, "%s = [$PRB_POS_PC(X)]\r\n%s = [$PRB_POS_PC(Y)]\r\n%s = [$PRB_POS_PC(Z)]\r\n", *x, *y, *z);
  out += u"(ENS)\r\n";
  if (!r.ProgramEndString.empty()) AppendFormat(out, "%s\r\n", r.ProgramEndString);
  return ReturnBstr(pResult, out);
}

HRESULT CSiemensA2100PI::ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const auto first = Variable(kSynchronisationVariable);
  const auto second = Variable(kSecondSynchronisationVariable);
  if (!first || !second) return Refused(E_FAIL, pResult);
  platform::Bstr header;
  const HRESULT hr = CSiemensA2100::ProgramHeader(nc_progname, comment, header.out());
  if (hr != S_OK) return Refused(hr, pResult);
  std::u16string out(header.view());
  AppendFormat(out, "(FIL,=\"%s\" [F0])\r\n%s = 0.0\r\n%s = 0.0\r\n", kJournalFile, *first, *second);
  return ReturnBstr(pResult, out);
}

HRESULT CSiemensA2100PI::ProgramName(std::u16string_view progname, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  return ReturnBstr(pResult, RecordStatement(Format("%d %d %c %s", generation::kRecordProgramName, r.MachineID,
                                                generation::UnitsLetter(r.Units), generation::HexEncode(progname))));
}

HRESULT CSiemensA2100PI::Evaluate(LONG high, LONG low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return WithSynchronisation(
      RecordStatement(Format("%d %d %ld %ld", generation::kRecordEvaluate, Record()->MachineID, high, low)),
      generation::kRecordEvaluate, pResult);
}

HRESULT CSiemensA2100PI::AlignmentID(INT high, INT low, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  // The serial device stands as the first argument; this variant never names one.
  return WithSynchronisation(Format("(WTF,\"%s\",\"%d %d %ld %ld\\n\\r\")\r\n", SerialDevice(),
                                    generation::kRecordAlignment, Record()->MachineID, high, low),
                             generation::kRecordAlignment, pResult);
}

HRESULT CSiemensA2100PI::ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const auto lines = ProbeRadiusLines(prbfile, tipfile, Record()->ToolLocation);
  if (!lines) return generation::RefusedHostText(pResult);
  return WithSynchronisation(*lines, kProbeRadiusSynchronisation, pResult);
}

}  // namespace kolvane::dialects

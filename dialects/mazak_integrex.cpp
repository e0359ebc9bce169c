#include "dialects/mazak_integrex.h"

#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dialects/mazak_family.h"
#include "dialects/okuma_mazak_defaults.h"
#include "generation/offset_numbers.h"
#include "generation/probing_macros.h"
#include "interactive/correction_program_channels.h"
#include "interactive/interactive_file_mazak.h"
#include "machines/variable_number.h"
#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kolvane::dialects {

namespace fs = std::filesystem;
using platform::ReturnBstr;

namespace {

constexpr const char* kSelectionFileName = "Integrex.txt";
// Only the start of the selection file is read: its two lines are short.
constexpr std::streamsize kSelectionReadLimit = 64 * 1024;

// The head blocks of a two-head machine.
constexpr std::u16string_view kSelectedHeadBlock = u"M902\r\nM300\r\nG110C2\r\n";  // this machine's spindle
constexpr std::u16string_view kOtherHeadBlock = u"M901\r\n";
constexpr std::u16string_view kHeadBlockEnd = u"M200\r\n";
constexpr std::u16string_view kLoadProbeStart = u"G10.9X0\r\n";
constexpr std::u16string_view kHeadStartBlock = u"G109L1\r\nP1\r\nP2\r\n";
constexpr std::u16string_view kLowerHeadBlock = u"P3\r\nM30\r\nG109L2\r\nP1\r\n(MOVE_LOWER_Z_SAFE)\r\nP2\r\nP3\r\n";

// The next line of text (without its LF), or nullopt when nothing is left.
std::optional<std::string_view> TakeLine(std::string_view& text) {
  if (text.empty()) return std::nullopt;
  const size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

std::u16string Trimmed(std::string_view line) {
  return std::u16string(platform::TrimWhiteSpace(platform::FromNarrow(line)));
}

}  // namespace

CMazakIntegrex::CMazakIntegrex(fs::path workingDirectory) : workingDirectory_(std::move(workingDirectory)) {
  SetFamilyName(u"MazakIntegrex");
  SetMacroFamilies(machines::kMacroFamilyMacroBase);
  SetLiveUpdateDefault(1);
}

HRESULT CMazakIntegrex::SetMachineDef(LONG* newVal) {
  return AttachWithOwnChannels(newVal, &MakeChannel<interactive::CInteractiveMazakIntegrex>,
                               &MakeChannel<interactive::CInteractiveFileMazakIntegrex>);
}

HRESULT CMazakIntegrex::MakeProbingMacros(std::u16string_view macroBase, std::u16string_view settingsBase,
                                          std::u16string_view outPath, std::u16string_view LoadProbeStr,
                                          std::u16string_view EnableProbeStr, std::u16string_view DisableProbeStr) {
  return generation::MakeProbingMacros(*this, macroBase, settingsBase, outPath, LoadProbeStr, EnableProbeStr,
                                       DisableProbeStr, &mazak::MacroDirectory);
}

CMazakIntegrex::Selection CMazakIntegrex::ReadSelection() const {
  Selection selection;
  const fs::path path = workingDirectory_.empty() ? fs::path(kSelectionFileName) : workingDirectory_ / kSelectionFileName;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return selection;
  std::ifstream in(path, std::ios::binary);
  if (!in) return selection;
  selection.filePresent = true;
  std::string head(static_cast<size_t>(kSelectionReadLimit), '\0');
  in.read(head.data(), kSelectionReadLimit);
  head.resize(static_cast<size_t>(in.gcount()));
  std::string_view text = head;
  if (const auto first = TakeLine(text)) selection.headSelectMode = Trimmed(*first) == u"1";
  if (const auto second = TakeLine(text)) selection.machineSelected = Trimmed(*second) == Record()->MachineName;
  return selection;
}

int32_t CMazakIntegrex::ProbingFlag(const Selection& selection) {
  return selection.machineSelected ? mazak::kProbingFlagSelectedHead : mazak::kProbingFlagSet;
}

// ---- Default operations ----

HRESULT CMazakIntegrex::DefaultMeasurePointBCTP(BSTR* pResult) {
  return mazak::MeasurePointTemplate(Record(), pResult);
}

HRESULT CMazakIntegrex::DefaultProgramSetup(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const Selection selection = ReadSelection();
  return mazak::ProgramSetup(Record(), selection.headSelectMode ? kHeadStartBlock : u"", true,
                             ProbingFlag(selection), pResult);
}

HRESULT CMazakIntegrex::DefaultLoadProbe(INT toolNumber, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  const Selection selection = ReadSelection();
  std::u16string prefix;
  if (selection.machineSelected || selection.filePresent) {
    prefix = selection.machineSelected ? kSelectedHeadBlock : kOtherHeadBlock;
    prefix += kHeadBlockEnd;
  }
  prefix += kLoadProbeStart;
  return mazak::LoadProbe(Record(), prefix, toolNumber, false, pResult);
}

HRESULT CMazakIntegrex::DefaultToolOffset(INT, INT, INT, INT, BSTR* pResult) { return ReturnBstr(pResult, u""); }

HRESULT CMazakIntegrex::DefaultDisableProbe(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return mazak::DisableProbe(Record(), ProbingFlag(ReadSelection()), pResult);
}

HRESULT CMazakIntegrex::DefaultEnableProbe(BSTR* pResult) { return mazak::EnableProbe(Record(), pResult); }

HRESULT CMazakIntegrex::DefaultInchMMTest(BSTR* pResult) { return OkumaMazakInchMMTest(Record(), pResult); }

HRESULT CMazakIntegrex::DefaultWorkOffsetString(BSTR* pResult) { return ReturnBstr(pResult, u""); }

HRESULT CMazakIntegrex::DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) {
  return OkumaMazakUnits(inchmm, pUnitsMacro, pUnitsExpected, pUnitsAddress);
}

HRESULT CMazakIntegrex::DefaultInterfaceConnection(BSTR* pConnect) {
  return OkumaMazakInterfaceConnection(Record(), pConnect);
}

HRESULT CMazakIntegrex::DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) {
  return DefaultPrecisionWith(mazak::kPrecisionRule, pLeftPrecision, pRightPrecision);
}

HRESULT CMazakIntegrex::DefaultProgramFinish(BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  return mazak::ProgramFinish(Record(), ReadSelection().headSelectMode ? kLowerHeadBlock : u"", pResult);
}

// ---- Generation operations ----

HRESULT CMazakIntegrex::ProgramNumber(INT macronum, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  return ReturnBstr(pResult, platform::Format("<%d>", macronum));
}

HRESULT CMazakIntegrex::OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) {
  const HRESULT hr = mazak::StoredPoint(Record(), high, low, index, false, pResult);
  if (hr == S_OK) EndEdgeMeasurement();
  return hr;
}

HRESULT CMazakIntegrex::MoveWrist(double /*a*/, double b, BSTR* pbstr) {
  if (pbstr == nullptr || Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  return mazak::MoveByMacro(Record(), {r.WristUnlock1, r.WristLock1, mazak::kWristMacro, r.WristAxis1, 4}, b, pbstr);
}

HRESULT CMazakIntegrex::MoveTable(double a, double /*f*/, BSTR* pbstr) {
  if (pbstr == nullptr || Record() == nullptr) return E_POINTER;
  if (!NormaliseRotaryAngle(a, 0)) {
    *pbstr = nullptr;
    return E_FAIL;
  }
  const HRESULT hr = mazak::MoveByMacro(Record(), mazak::TableMove(*Record(), false), a, pbstr);
  if (hr == S_OK) lastTableAngle_ = a;
  return hr;
}

HRESULT CMazakIntegrex::MoveTables(double a, double f, INT t, BSTR* pbstr) {
  if (t == 0) return MoveTable(a, f, pbstr);
  if (pbstr == nullptr || Record() == nullptr) return E_POINTER;
  *pbstr = nullptr;
  return E_FAIL;
}

HRESULT CMazakIntegrex::WaitLocalVariableZero(LONG, BSTR* pVal) { return ReturnBstr(pVal, u""); }

HRESULT CMazakIntegrex::DropIsNeeded(LONG* pVal) { return OneWithRecord(Record(), pVal); }

HRESULT CMazakIntegrex::MeasureIntoPartNeeded(LONG* pVal) { return OneWithRecord(Record(), pVal); }

HRESULT CMazakIntegrex::PointReturnType(INT* pVal) { return OneWithRecord(Record(), pVal); }

HRESULT CMazakIntegrex::Measure(double x, double y, double z, double dx, double dy, double dz, double speed,
                                double prehit, double retract, INT measType, BSTR* pResult) {
  if (pResult == nullptr || Record() == nullptr) return E_POINTER;
  if (Record()->TableAddress <= 0)
    return CController::Measure(x, y, z, dx, dy, dz, speed, prehit, retract, measType, pResult);
  const auto angleVariable = machines::VariableNumber(Record()->RptMeasZ, 1);
  if (!angleVariable) return ReturnNumberedText(pResult, std::nullopt);
  platform::Bstr base;
  const HRESULT hr = CController::Measure(x, y, z, dx, dy, dz, speed, prehit, retract, measType, base.out());
  if (hr != S_OK) {
    *pResult = nullptr;
    return hr;
  }
  return ReturnBstr(pResult, platform::Format("#%d=%.2f\r\n", *angleVariable, lastTableAngle_) + base.str());
}

}  // namespace kolvane::dialects

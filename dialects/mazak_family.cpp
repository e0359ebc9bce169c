#include "dialects/mazak_family.h"

#include <optional>
#include <string>

#include "dialects/okuma_mazak_defaults.h"
#include "generation/offset_numbers.h"
#include "generation/result_records.h"
#include "machines/machine_codes.h"
#include "machines/variable_number.h"
#include "platform/format.h"
#include "platform/number_field.h"
#include "platform/text.h"

namespace kolvane::dialects::mazak {

using generation::OffsetNumber;
using platform::AppendFormat;
using platform::Format;
using Text = std::optional<std::u16string>;

namespace {

// The control variables of the probing block: SB + 11 the probing-active flag;
// VB + 11 an update pending, VB + 12 the counter of the handshake's wait.
constexpr int32_t kProbingFlag = 11;
constexpr int32_t kUpdatePending = 11;
constexpr int32_t kHandshakeCounter = 12;

// HS1 and HS2 hold a handshake only within these ranges.
constexpr int32_t kFirstHandshake1 = 1133, kLastHandshake1 = 1135;
constexpr int32_t kFirstHandshake2 = 1033, kLastHandshake2 = 1035;
// What the program puts in HS1 to ask the agent for the offset update, and the
// alarm that stops the program when no agent answers at its start.
constexpr int32_t kUpdateRequestToken = 22222222;
constexpr int32_t kNoAgentAlarm = 1003;

std::optional<int32_t> Macro(const machines::MachineDefinition& r, int32_t offset) {
  return OffsetNumber(r.MacroBase, offset);
}
std::optional<int32_t> Setting(const machines::MachineDefinition& r, int32_t offset) {
  return OffsetNumber(r.SettingsBase, offset);
}
std::optional<int32_t> Variable(const machines::MachineDefinition& r, int32_t offset) {
  return machines::VariableNumber(r.VariablesBase, offset);
}
bool Readable(std::u16string_view base) { return platform::ScanInt(base).has_value(); }

// E_POINTER for a null output or record, else the text that build makes of the
// record (nullopt: E_FAIL).
template <class Build>
HRESULT Answer(const machines::MachineDefinition* record, BSTR* pResult, Build&& build) {
  if (pResult == nullptr || record == nullptr) return E_POINTER;
  return ReturnNumberedText(pResult, build(*record));
}

Text HandshakeStart(const machines::MachineDefinition& r, int32_t flagValue) {
  const auto flag = Setting(r, kProbingFlag);
  const auto counter = Variable(r, kHandshakeCounter);
  if (!flag || !counter) return std::nullopt;
  const int32_t hs1 = r.HandShake1, hs2 = r.HandShake2;
  std::u16string out = Format("#%d = %d\r\n", *flag, flagValue);
  AppendFormat(out, "#%d = #3012 + 1000000\r\n", hs1);
  AppendFormat(out, "#%d = 0.\r\n", *counter);
  out += u"N1\r\n";
  AppendFormat(out, "#%d = #%d + 1.\r\n", *counter, *counter);
  AppendFormat(out, "IF[#%dGT10.]GOTO2\r\n", *counter);
  out += u"G04P1000\r\n";
  AppendFormat(out, "IF[#%dNE#%d]GOTO1\r\n", hs1, hs2);
  out += u"GOTO3\r\nN2\r\n";
  AppendFormat(out, "#3000 = %d (ZAVODUZEDAZA_NOT_RUNNING)\r\n", kNoAgentAlarm);
  out += u"M30\r\nN3\r\n";
  AppendFormat(out, "#%d = %d\r\n", *flag, kProbingFlagClear);
  return out;
}

Text HandshakeEnd(const machines::MachineDefinition& r) {
  const auto pending = Variable(r, kUpdatePending);
  const auto update = Macro(r, kOffsetUpdateMacro);
  if (!pending || !update) return std::nullopt;
  const int32_t hs1 = r.HandShake1, hs2 = r.HandShake2;
  std::u16string out = Format("#%d = 0\r\n", hs1);
  AppendFormat(out, "IF[#%dLT1.]GOTO%d\r\n", *pending, kOffsetUpdateDoneLabel);
  out += u"G04P3000\r\n";
  AppendFormat(out, "#%d = %d\r\n", hs1, kUpdateRequestToken);
  AppendFormat(out, "N%d\r\nG04P100\r\n", kOffsetUpdateWaitLabel);
  AppendFormat(out, "IF[#%dNE#%d]GOTO%d\r\n", hs1, hs2, kOffsetUpdateWaitLabel);
  AppendFormat(out, "G65P%d\r\n", *update);
  AppendFormat(out, "N%d\r\n#%d = 0\r\n", kOffsetUpdateDoneLabel, hs1);
  return out;
}

// text followed by CR LF, when it is longer than one character.
void AppendClampText(std::u16string& out, std::u16string_view text) {
  if (text.size() > 1) {
    out += text;
    out += u"\r\n";
  }
}

}  // namespace

bool HandshakeInUse(const machines::MachineDefinition& record) {
  return record.HandShake1 >= kFirstHandshake1 && record.HandShake1 <= kLastHandshake1 &&
         record.HandShake2 >= kFirstHandshake2 && record.HandShake2 <= kLastHandshake2;
}

HRESULT MeasurePointTemplate(const machines::MachineDefinition* record, BSTR* pResult) {
  return Answer(record, pResult, [](const machines::MachineDefinition& r) -> Text {
    const auto macro = Macro(r, kPointHitMacro);
    if (!macro || !Readable(r.SettingsBase)) return std::nullopt;
    return Format("G65P%d", *macro) + u"X%xY%yZ%z";
  });
}

HRESULT EnableProbe(const machines::MachineDefinition* record, BSTR* pResult) {
  return Answer(record, pResult, [](const machines::MachineDefinition& r) -> Text {
    const auto macro = Macro(r, kEnableProbeMacro);
    if (!macro) return std::nullopt;
    return Format("G65P%d\r\n", *macro);
  });
}

HRESULT DisableProbe(const machines::MachineDefinition* record, int32_t flagValue, BSTR* pResult) {
  return Answer(record, pResult, [flagValue](const machines::MachineDefinition& r) -> Text {
    const auto macro = Macro(r, kDisableProbeMacro);
    if (!macro) return std::nullopt;
    std::u16string out = Format("N%d\r\nG65P%d\r\n", generation::kEndProgramLabel, *macro);
    if (!HandshakeInUse(r)) {
      const auto flag = Setting(r, kProbingFlag);
      if (!flag) return std::nullopt;
      AppendFormat(out, "#%d = %d\r\n", *flag, flagValue);
    }
    return out;
  });
}

HRESULT LoadProbe(const machines::MachineDefinition* record, std::u16string_view prefix, INT toolNumber,
                  bool callStartMacro, BSTR* pResult) {
  return Answer(record, pResult, [&](const machines::MachineDefinition& r) -> Text {
    const auto start = Macro(r, callStartMacro ? kProgramStartMacro : 0);  // MB must be readable either way
    const auto pending = Variable(r, kUpdatePending);
    if (!start || !pending || !Readable(r.SettingsBase)) return std::nullopt;
    std::u16string out(prefix);
    AppendFormat(out, "G90G80G40\r\nT%dM06\r\n", toolNumber);
    if (callStartMacro) AppendFormat(out, "G65P%d\r\n", *start);
    AppendFormat(out, "#%d = 0.\r\n", *pending);
    return out;
  });
}

HRESULT ProgramSetup(const machines::MachineDefinition* record, std::u16string_view prefix, bool callStartMacro,
                     int32_t flagValue, BSTR* pResult) {
  return Answer(record, pResult, [&](const machines::MachineDefinition& r) -> Text {
    const auto start = Macro(r, callStartMacro ? kProgramStartMacro : 0);  // MB must be readable either way
    if (!start || !Readable(r.SettingsBase)) return std::nullopt;
    std::u16string out(prefix);
    if (callStartMacro) AppendFormat(out, "G65P%d\r\n", *start);
    if (HandshakeInUse(r)) {
      const Text handshake = HandshakeStart(r, flagValue);
      if (!handshake) return std::nullopt;
      out += *handshake;
    }
    return out;
  });
}

HRESULT ProgramFinish(const machines::MachineDefinition* record, std::u16string_view beforeEnd, BSTR* pResult) {
  return Answer(record, pResult, [&](const machines::MachineDefinition& r) -> Text {
    if (!Readable(r.MacroBase)) return std::nullopt;
    std::u16string out;
    if (HandshakeInUse(r)) {
      const Text handshake = HandshakeEnd(r);
      if (!handshake) return std::nullopt;
      out = *handshake;
    }
    out += beforeEnd;
    out += u"M30\r\n";
    return out;
  });
}

HRESULT StoredPoint(const machines::MachineDefinition* record, LONG high, LONG low, INT index, bool withSecondTable,
                    BSTR* pResult) {
  return Answer(record, pResult, [&](const machines::MachineDefinition& r) -> Text {
    const int32_t left = r.LeftPrecison, right = r.RightPrecision;
    std::u16string out = Format("DPRNT[%d*%d*%d*%d*%d", generation::kRecordStoredPoint, r.MachineID, high, low, index);
    for (int32_t variable : {r.RptMeasX, r.RptMeasY, r.RptMeasZ})
      out += u"*" + generation::VariableField(variable, left, right);
    // The table fields name the variables after RptMeasZ, where the probing macro
    // leaves the table angles.
    const bool tables[] = {r.TableAddress > 0, withSecondTable && r.Table2Address > 0};
    for (int32_t table = 0; table < 2; ++table) {
      if (!tables[table]) {
        out += u"*0";
        continue;
      }
      const auto variable = machines::VariableNumber(r.RptMeasZ, table + 1);
      if (!variable) return std::nullopt;
      out += u"*" + generation::VariableField(*variable, left, right);
    }
    out += u"]\r\n";
    return out;
  });
}

HRESULT MoveByMacro(const machines::MachineDefinition* record, const MacroMove& move, double angle, BSTR* pbstr) {
  return Answer(record, pbstr, [&](const machines::MachineDefinition& r) -> Text {
    const auto macro = Macro(r, move.macro);
    // "%.*f" of a NaN or an infinity ("nan") is no angle the macro can take.
    if (!macro || !platform::FitsNumberField(angle, move.decimals)) return std::nullopt;
    std::u16string out;
    AppendClampText(out, move.unlock);
    AppendFormat(out, "G65P%d%s%.*f\r\n", *macro, move.axis, move.decimals, angle);
    AppendClampText(out, move.lock);
    return out;
  });
}

MacroMove TableMove(const machines::MachineDefinition& record, bool secondTable) {
  if (secondTable)
    return {record.UnlockTable2, record.LockTable2, kTable2Macro,
            std::u16string(1, machines::RotaryAxisLetter(record.Table2Axis)), 1};
  return {record.UnlockTable, record.LockTable, kTable1Macro,
          std::u16string(1, machines::RotaryAxisLetter(record.TableAxis)), 1};
}

}  // namespace kolvane::dialects::mazak

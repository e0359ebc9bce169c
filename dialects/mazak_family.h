// What CMazak and CMazakIntegrex write alike, as free functions that both classes
// call with their attached record (each derives directly from CController).
//
// MB, SB and VB below are the record's MacroBase and SettingsBase (text, read as
// "%d" reads it) and VariablesBase; HS1 and HS2 its HandShake1 and HandShake2. Every
// function returns E_POINTER for a null output or record, and E_FAIL with a null
// output when a number it needs cannot be read from MacroBase or SettingsBase or a
// sum with an offset leaves the 32-bit range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "generation/precision_rule.h"
#include "generation/probing_macros.h"
#include "machines/machine_definition.h"
#include "platform/com.h"

namespace kolvane::dialects::mazak {

// Probing macros, MB + these.
inline constexpr int32_t kEnableProbeMacro = 0;
inline constexpr int32_t kDisableProbeMacro = 1;
inline constexpr int32_t kTable1Macro = 3;
inline constexpr int32_t kWristMacro = 6;
inline constexpr int32_t kPointHitMacro = 7;
inline constexpr int32_t kProgramStartMacro = 9;  // Mazak: with the load-probe text; Integrex: program setup
inline constexpr int32_t kOffsetUpdateMacro = 11;
inline constexpr int32_t kTable2Macro = 20;

// The probing macros' FILENAME: the scripts' directory alone, in which the template
// script names the files.
inline std::u16string MacroDirectory(const generation::MacroScriptPaths& scripts) { return scripts.dir; }

// Counts of at least 3 that sum to 6, 7 or 8 stay; else 4 and 4 or 3 and 5.
inline constexpr generation::PrecisionRule kPrecisionRule{
    .minEach = 3, .minSum = 6, .maxSum = 8, .millimetre = {4, 4}, .inch = {3, 5}};

// The values that the programs write into the probing-active flag SB + 11: set
// (1, or 2 on the selected head of a two-head Integrex) at the program's start and
// end, cleared (0) once the collector agent has answered.
inline constexpr int32_t kProbingFlagClear = 0;
inline constexpr int32_t kProbingFlagSet = 1;
inline constexpr int32_t kProbingFlagSelectedHead = 2;

// True when the program shakes hands with the collector agent: HS1 in 1133 to 1135
// and HS2 in 1033 to 1035.
bool HandshakeInUse(const machines::MachineDefinition& record);

// DefaultMeasurePointBCTP: "G65P<MB + 7>X%xY%yZ%z" (SB must be readable too).
HRESULT MeasurePointTemplate(const machines::MachineDefinition* record, BSTR* pResult);
// DefaultEnableProbe: "G65P<MB>".
HRESULT EnableProbe(const machines::MachineDefinition* record, BSTR* pResult);
// DefaultDisableProbe: block 9999 calls MB + 1; without the handshake it then sets
// the probing flag SB + 11 to flagValue.
HRESULT DisableProbe(const machines::MachineDefinition* record, int32_t flagValue, BSTR* pResult);
// DefaultLoadProbe: prefix, the tool change to toolNumber, the call of MB + 9 when
// callStartMacro, and the update-pending variable VB + 11 cleared (MB and SB must
// be readable).
HRESULT LoadProbe(const machines::MachineDefinition* record, std::u16string_view prefix, INT toolNumber,
                  bool callStartMacro, BSTR* pResult);
// DefaultProgramSetup: prefix, the call of MB + 9 when callStartMacro, then, when
// the handshake is in use, the handshake start: the probing flag set to flagValue,
// a token from the control's clock in HS1, a wait of at most ten seconds for the
// agent to copy it into HS2 (else alarm 1003), and the flag cleared. MB and SB must
// be readable.
HRESULT ProgramSetup(const machines::MachineDefinition* record, std::u16string_view prefix, bool callStartMacro,
                     int32_t flagValue, BSTR* pResult);
// DefaultProgramFinish: when the handshake is in use and an update is pending
// (VB + 11), the agent is asked (22222222 in HS1) and answered before MB + 11
// applies the update; then beforeEnd and "M30". MB must be readable.
HRESULT ProgramFinish(const machines::MachineDefinition* record, std::u16string_view beforeEnd, BSTR* pResult);
// OutputStoredPointBC: record 10 with the measured variables RptMeasX to RptMeasZ,
// then RptMeasZ + 1 for table 1 (TableAddress > 0) and RptMeasZ + 2 for table 2
// (Table2Address > 0 and withSecondTable), an absent table printing "*0".
HRESULT StoredPoint(const machines::MachineDefinition* record, LONG high, LONG low, INT index, bool withSecondTable,
                    BSTR* pResult);

// A rotary move made by a probing macro: the unlock text, "G65P<MB + macro><axis>"
// with the angle at the given decimals, the lock text. Unlock and lock texts of a
// single character are left out. E_FAIL and a null text for an angle that is no
// number or does not fit its field (platform::FitsNumberField).
struct MacroMove {
  std::u16string_view unlock, lock;  // texts of the record
  int32_t macro;
  std::u16string axis;
  int decimals;
};
HRESULT MoveByMacro(const machines::MachineDefinition* record, const MacroMove& move, double angle, BSTR* pbstr);
// The table moves: table 1 with TableAxis, UnlockTable, LockTable and MB + 3; table
// 2 with Table2Axis, UnlockTable2, LockTable2 and MB + 20; angles to one decimal.
MacroMove TableMove(const machines::MachineDefinition& record, bool secondTable);

}  // namespace kolvane::dialects::mazak

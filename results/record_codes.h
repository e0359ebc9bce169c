// The codes of the result records that generated programs print for the host, as the
// reader knows them. Every record is a decimal code, the machine's MachineID, then
// the record's fields; long records travel as pieces of codes 97 and 98, whose texts
// joined again make the record. The FANUC-style base prints the codes of the base
// table; dialects print the same codes in their own statements and add a few of
// their own (12, 14, 15).
#pragma once

#include <cstdint>

namespace kolvane::results {

inline constexpr int32_t kRecordProgramName = 1;     // units letter, program name
inline constexpr int32_t kRecordExecuteEnd = 3;      // none
inline constexpr int32_t kRecordEvaluate = 4;        // high, low
inline constexpr int32_t kRecordError = 6;           // error number
inline constexpr int32_t kRecordWorkOffset = 7;      // work offset X, Y, Z
inline constexpr int32_t kRecordExecutionDone = 9;   // none
inline constexpr int32_t kRecordStoredPoint = 10;    // high, low, index, X, Y, Z, table 1, table 2
inline constexpr int32_t kRecordProbeRadius = 11;    // probe file, tip file, radius
inline constexpr int32_t kRecordProbeTool = 12;      // probe file, tip file, X and Y offset, length, radius
inline constexpr int32_t kRecordAlignment = 13;      // high, low
inline constexpr int32_t kRecordTimestamp = 14;      // year, month, day, hour, minute, second
inline constexpr int32_t kRecordProbeMissed = 15;    // none: a probe point was not found
inline constexpr int32_t kRecordPrompt = 20;         // high, low, prompt text
inline constexpr int32_t kRecordTemperature = 21;    // temperature text
inline constexpr int32_t kRecordContinued = 97;      // a piece of a long record, more follow
inline constexpr int32_t kRecordLastPiece = 98;      // the last piece of a long record

// Record codes are below this bound.
inline constexpr int32_t kRecordCodeLimit = 100;

inline constexpr int32_t kErrorUnitsMismatch = 95;  // error number of record 6

}  // namespace kolvane::results

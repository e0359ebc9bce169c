// The result records that generated programs print for the host. Every record is a
// decimal code, the machine's MachineID, then the record's fields; the host assigns
// records by code and by the (high, low) pair of the program element. Dialects print
// the same codes in their own statements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolvane::generation {

inline constexpr int32_t kRecordProgramName = 1;    // units letter, hex-encoded name
inline constexpr int32_t kRecordExecuteEnd = 3;     // none
inline constexpr int32_t kRecordEvaluate = 4;       // high, low
inline constexpr int32_t kRecordError = 6;          // error number
inline constexpr int32_t kRecordWorkOffset = 7;     // work offset X, Y, Z
inline constexpr int32_t kRecordExecutionDone = 9;  // none
inline constexpr int32_t kRecordStoredPoint = 10;   // high, low, index, X, Y, Z, table 1, table 2
inline constexpr int32_t kRecordProbeRadius = 11;   // probe file, tip file, radius
inline constexpr int32_t kRecordAlignment = 13;     // high, low
inline constexpr int32_t kRecordPrompt = 20;        // high, low, prompt text
inline constexpr int32_t kRecordTemperature = 21;   // temperature text
inline constexpr int32_t kRecordContinued = 97;     // a piece of a long record, more follow
inline constexpr int32_t kRecordLastPiece = 98;     // the last piece of a long record

inline constexpr int32_t kErrorUnitsMismatch = 95;  // error number of record 6

// Long records are cut into pieces of this many characters.
inline constexpr size_t kRecordPieceLength = 48;

// A variable printed with left and right digits: "#%d[%d%d]".
std::u16string VariableField(int32_t variable, int32_t left, int32_t right);

// The units letter of the program-name record: "M" only for Units exactly 1.
inline char16_t UnitsLetter(int32_t units) { return units == 1 ? u'M' : u'I'; }

// The payload of the program-name record, "%d*%d*%c*%s" with 1, machineId, the
// units letter and the hex-encoded name.
std::u16string ProgramNamePayload(int32_t machineId, int32_t units, std::u16string_view progname);

// The payload cut into pieces of kRecordPieceLength (the last one shorter); one piece
// when (length + 47) / 48 is less than 2. Records of more than one piece are printed
// as 97 records with the last one a 98 record.
std::vector<std::u16string_view> RecordPieces(std::u16string_view payload);

}  // namespace kolvane::generation

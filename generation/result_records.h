// The result records that generated programs print for the host. Every record is a
// decimal code, the machine's MachineID, then the record's fields; the host assigns
// records by code and by the (high, low) pair of the program element. Dialects print
// the same codes in their own statements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "results/record_codes.h"

namespace kolvane::generation {

// The codes are the one table the result reader also reads by (results/).
using results::kErrorUnitsMismatch;
using results::kRecordAlignment;
using results::kRecordContinued;
using results::kRecordError;
using results::kRecordEvaluate;
using results::kRecordExecuteEnd;
using results::kRecordExecutionDone;
using results::kRecordLastPiece;
using results::kRecordProbeMissed;
using results::kRecordProbeRadius;
using results::kRecordProbeTool;
using results::kRecordProgramName;
using results::kRecordPrompt;
using results::kRecordStoredPoint;
using results::kRecordTemperature;
using results::kRecordWorkOffset;

// The block labels of the units test (DefaultInchMMTest): a matching unit goes on
// at the rest of the program; a mismatch prints record 6 and jumps to the end of
// the program, the block that DefaultDisableProbe starts.
inline constexpr int32_t kRestOfProgramLabel = 8888;
inline constexpr int32_t kEndProgramLabel = 9999;

// The base dialect cuts long records into pieces of this many characters.
inline constexpr size_t kRecordPieceLength = 48;

// A variable printed with left and right digits: "#%d[%d%d]".
std::u16string VariableField(int32_t variable, int32_t left, int32_t right);

// The units letter of the program-name record: "M" only for Units exactly 1.
inline char16_t UnitsLetter(int32_t units) { return units == 1 ? u'M' : u'I'; }

// The payload of the program-name record, "%d*%d*%c*%s" with 1, machineId, the
// units letter and the hex-encoded name.
std::u16string ProgramNamePayload(int32_t machineId, int32_t units, std::u16string_view progname);

// payload cut into pieces of pieceLength characters (the last one shorter), as
// views into payload: (length + pieceLength - 1) / pieceLength of them, so a
// payload that fits is one piece and an empty one gives none. A pieceLength of 0
// does not cut.
std::vector<std::u16string_view> RecordPieces(std::u16string_view payload, size_t pieceLength = kRecordPieceLength);

// The record code of piece number piece (from 0) of count pieces: kRecordContinued
// for all but the last, kRecordLastPiece for the last.
constexpr int32_t RecordPieceCode(size_t piece, size_t count) {
  return piece + 1 < count ? kRecordContinued : kRecordLastPiece;
}

}  // namespace kolvane::generation

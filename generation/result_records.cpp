/*
 * Builds the text of printed result fields and cuts long payloads into pieces that fit a record.
 */
#include "generation/result_records.h"

#include "generation/hex_encode.h"
#include "platform/format.h"

namespace kolvane::generation {

std::u16string VariableField(int32_t variable, int32_t left, int32_t right) {
  // The two counts stand side by side without a separator: variable 100 with 4 and 4 gives
  // "#100[44]".
  return platform::Format("#%d[%d%d]", variable, left, right);
}

std::u16string ProgramNamePayload(int32_t machineId, int32_t units, std::u16string_view progname) {
  return platform::Format("%d*%d*%c*%s", kRecordProgramName, machineId, UnitsLetter(units), HexEncode(progname));
}

std::vector<std::u16string_view> RecordPieces(std::u16string_view payload, size_t pieceLength) {
  if (pieceLength == 0) pieceLength = payload.size();  // no cutting
  std::vector<std::u16string_view> pieces;
  // Rounds up: 100 characters at 48 give (100 + 47) / 48 = 3 pieces, of 48, 48 and 4.
  pieces.reserve((payload.size() + pieceLength - 1) / pieceLength);
  for (size_t at = 0; at < payload.size(); at += pieceLength) pieces.push_back(payload.substr(at, pieceLength));
  return pieces;
}

}  // namespace kolvane::generation

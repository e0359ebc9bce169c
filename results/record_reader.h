// The reader of a program's printed output: bytes in, as they come from a serial
// capture, a port file or a result file, structured results out (measured_results.h).
//
// The output is cut into lines at CR, LF, CR LF or LF CR; control characters (the
// DC2 and DC4 that open and close a port, NUL padding) are dropped. A line whose
// first field is a record code of the form is a record: the code, the MachineID,
// then the code's fields. Pieces 97 and 98 of a long record are joined again and
// read as the record they carry. Every other line is kept aside and counted; a
// record that cannot be read is reported with its line and field. Neither stops the
// reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/field_scanner.h"
#include "results/measured_results.h"
#include "results/record_form.h"

namespace kolvane::results {

class RecordReader {
 public:
  // Reads the records of form; with a machine, only those that carry that
  // MachineID (the others are counted in otherMachineRecords).
  explicit RecordReader(const RecordForm& form, std::optional<int32_t> machine = std::nullopt);

  // Reads the next bytes of the output; a line may continue in the next call.
  void Feed(std::string_view bytes);

  // Ends the output: reads a last line that has no line end, reports the long
  // records whose last piece never came, and hands over everything read. The reader
  // then starts afresh.
  MeasuredResults Finish();

 private:
  // The pieces of a long record read so far, per MachineID.
  struct Pending {
    int32_t machine = 0;
    size_t line = 0;  // of the first piece
    size_t pieces = 0;
    std::string text;
  };

  void EndLine(std::string_view text);
  void ReadLine(std::string_view text);
  void ReadPiece(int32_t code, int32_t machine, std::string_view piece);
  // Pieces that were not ended by a 98 piece: a form's head piece alone is a
  // program-name record with an empty name; anything else is malformed.
  void EndPieces(std::vector<Pending>::iterator pending);
  // A record's text whose code and MachineID have been read by scanner.
  void ReadFields(int32_t code, RecordOrigin origin, FieldScanner& scanner, std::string_view text);
  // A long record joined from its pieces.
  void ReadJoined(const Pending& pending);
  bool ReadProbe(int32_t code, RecordOrigin origin, FieldScanner& scanner, std::string_view text);
  void Malformed(size_t line, std::string_view field, std::string message, std::string_view text);

  const RecordForm& form_;
  std::optional<int32_t> machine_;
  MeasuredResults results_;
  std::vector<Pending> pending_;
  std::string partial_;  // a line not yet ended
  std::string scratch_;  // a line without its control characters
  size_t line_ = 0;      // lines ended so far
  char lastBreak_ = 0;   // the line-end character that ended the last line, 0 after text
  bool pairedBreak_ = false;
};

// Reads a whole output at once.
MeasuredResults ReadRecords(std::string_view output, const RecordForm& form,
                            std::optional<int32_t> machine = std::nullopt);

}  // namespace kolvane::results

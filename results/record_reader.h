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
//
// Everything read goes to a sink as soon as it is read (record_sink.h); the reader
// itself keeps at most one line and the long records still waiting for pieces, each
// cut off at kMaxLineBytes, so its memory is bounded whatever the output's size. A
// line longer than that is longer than any record: it is reported, not read. The
// texts of messages quote at most a short excerpt of what was read.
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
#include "results/record_sink.h"

namespace kolvane::results {

// The longest line the reader reads, and the longest text of a long record joined
// from its pieces: far more than any record a control prints (a program name of 255
// characters is about 1,000 bytes of hexadecimal text).
inline constexpr size_t kMaxLineBytes = 64 * 1024;

// How many long records of different machines may wait for their pieces at once;
// a piece of one more ends the one that waited longest.
inline constexpr size_t kMaxPendingRecords = 64;

class RecordReader {
 public:
  // Reads the records of form into sink; with a machine, only those that carry that
  // MachineID (the others are counted in otherMachineRecords).
  RecordReader(const RecordForm& form, RecordSink& sink, std::optional<int32_t> machine = std::nullopt);

  // Reads the next bytes of the output; a line may continue in the next call.
  void Feed(std::string_view bytes);

  // Ends the output: reads a last line that has no line end, reports the long
  // records whose last piece never came, and tells what the reading came to. The
  // reader then starts afresh.
  ReadCounts Finish();

 private:
  // The pieces of a long record read so far, per MachineID.
  struct Pending {
    int32_t machine = 0;
    size_t line = 0;  // of the first piece
    size_t pieces = 0;
    std::string text;
  };

  // length: the line's whole length, which may be more than text keeps.
  void EndLine(std::string_view text, size_t length);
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
  void Note(size_t line, std::string text);
  // Adds bytes to the line not yet ended, up to kMaxLineBytes.
  void AppendPartial(std::string_view bytes);
  void Record() { ++counts_.records; }

  const RecordForm& form_;
  RecordSink& sink_;
  std::optional<int32_t> machine_;
  ReadCounts counts_;
  std::vector<Pending> pending_;
  std::string partial_;  // a line not yet ended
  size_t partialBytes_ = 0;  // its length, also beyond what partial_ keeps
  std::string scratch_;  // a line without its control characters
  size_t line_ = 0;      // lines ended so far
  char lastBreak_ = 0;   // the line-end character that ended the last line, 0 after text
  bool pairedBreak_ = false;
};

// Reads a whole output at once, keeping everything.
MeasuredResults ReadRecords(std::string_view output, const RecordForm& form,
                            std::optional<int32_t> machine = std::nullopt);

}  // namespace kolvane::results

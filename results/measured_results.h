// What the reader makes of a program's output: the records by kind, each with the
// line it was read from and the MachineID it carries, in the order they were read;
// and what was not a record, kept aside. Texts are UTF-8 (a text that was not valid
// UTF-8 is read as Latin-1, with a note).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kolvane::results {

// Where a record came from: its line (from 1; a long record's first piece) and the
// MachineID it carries.
struct RecordOrigin {
  size_t line = 0;
  int32_t machine = 0;
  bool operator==(const RecordOrigin&) const = default;
};

// Code 1: the program that runs. units is 'M' (millimetre) or 'I' (inch).
struct ProgramNameRecord {
  RecordOrigin origin;
  char units = 'I';
  std::string name;
  bool operator==(const ProgramNameRecord&) const = default;
};

// Code 10: a stored point of the program element (high, low).
struct StoredPoint {
  RecordOrigin origin;
  int32_t high = 0, low = 0, index = 0;
  double x = 0, y = 0, z = 0;
  double table1 = 0, table2 = 0;  // rotary table angles, 0 without a table
  bool operator==(const StoredPoint&) const = default;
};

// Codes 4 (evaluate) and 13 (alignment): the element (high, low).
struct ElementRecord {
  RecordOrigin origin;
  int32_t high = 0, low = 0;
  bool operator==(const ElementRecord&) const = default;
};

// Code 20: a prompt of the element (high, low).
struct PromptRecord {
  RecordOrigin origin;
  int32_t high = 0, low = 0;
  std::string text;
  bool operator==(const PromptRecord&) const = default;
};

// Codes 11 and 12: the probe and tip names and the probe radius; code 12 also the
// probe tool's X and Y probe offsets and its length.
struct ProbeRecord {
  RecordOrigin origin;
  std::string probe, tip;
  double radius = 0;
  bool hasOffsets = false;  // code 12
  double xOffset = 0, yOffset = 0, length = 0;
  bool operator==(const ProbeRecord&) const = default;
};

// Code 7: the current work offset X, Y, Z.
struct WorkOffsetRecord {
  RecordOrigin origin;
  double x = 0, y = 0, z = 0;
  bool operator==(const WorkOffsetRecord&) const = default;
};

// Code 21: the temperature text as printed.
struct TemperatureRecord {
  RecordOrigin origin;
  std::string text;
  bool operator==(const TemperatureRecord&) const = default;
};

// Code 6: an error the program reported; kErrorUnitsMismatch (95) is the units test.
struct ErrorRecord {
  RecordOrigin origin;
  int32_t number = 0;
  bool operator==(const ErrorRecord&) const = default;
};

// Codes 3 and 9 (end of execution) and 15 (a probe point was not found).
struct EventRecord {
  RecordOrigin origin;
  int32_t code = 0;
  bool operator==(const EventRecord&) const = default;
};

// Code 14: when the program started, as the control's clock said.
struct TimestampRecord {
  RecordOrigin origin;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const TimestampRecord&) const = default;
};

// A line that is not a record, as it was read (control characters removed).
struct OtherLine {
  size_t line = 0;
  std::string text;
  bool operator==(const OtherLine&) const = default;
};

// What the reader had to change in what it read, so that nothing changes silently:
// control characters dropped from a record, bytes that were not UTF-8 read as
// Latin-1, a number with more digits than a double keeps.
struct ReadNote {
  size_t line = 0;
  std::string text;
  bool operator==(const ReadNote&) const = default;
};

// A line that starts as a record of the form but cannot be read: the field that
// failed ("machine id", "x", "program name", ...) and why.
struct MalformedRecord {
  size_t line = 0;
  std::string field;
  std::string message;
  std::string text;  // the record text (a long record joined from its pieces)
  bool operator==(const MalformedRecord&) const = default;
};

struct MeasuredResults {
  std::vector<ProgramNameRecord> programs;
  std::vector<StoredPoint> points;
  std::vector<ElementRecord> evaluations;
  std::vector<ElementRecord> alignments;
  std::vector<PromptRecord> prompts;
  std::vector<ProbeRecord> probes;
  std::vector<WorkOffsetRecord> workOffsets;
  std::vector<TemperatureRecord> temperatures;
  std::vector<ErrorRecord> errors;
  std::vector<EventRecord> events;
  std::vector<TimestampRecord> timestamps;

  size_t records = 0;               // records read (a long record counts once)
  size_t otherMachineRecords = 0;   // records of other machines, skipped
  std::vector<OtherLine> otherLines;
  std::vector<MalformedRecord> malformed;
  std::vector<ReadNote> notes;

  // The last point stored for (high, low, index), null when there is none: a
  // program that ran twice reports the second run.
  const StoredPoint* FindPoint(int32_t high, int32_t low, int32_t index) const;

  bool operator==(const MeasuredResults&) const = default;
};

}  // namespace kolvane::results

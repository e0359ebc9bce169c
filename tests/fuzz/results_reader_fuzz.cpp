// Fuzz target for the result record reader: any bytes, in any dialect's form, are
// read without reading past a buffer; reading them whole or cut into pieces gives
// the same results; every record names a line that exists and carries the machine
// asked for; every text handed out is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "results/record_reader.h"

namespace {

using namespace kolvane::results;

void Check(bool condition) {
  if (!condition) std::abort();
}

bool ValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

void CheckOrigin(const RecordOrigin& origin, size_t lines, std::optional<int32_t> machine) {
  Check(origin.line >= 1 && origin.line <= lines);
  if (machine) Check(origin.machine == *machine);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte picks the dialect and whether to filter by machine 3, the second
  // where to cut the input for a second reading.
  const auto dialects = Dialects();
  const Dialect& dialect = dialects[data[0] % dialects.size()];
  if (!dialect.form) return 0;
  const std::optional<int32_t> machine = data[0] & 0x80 ? std::optional<int32_t>(3) : std::nullopt;
  const size_t step = 1 + data[1] % 17;
  const std::string_view output(reinterpret_cast<const char*>(data + 2), size - 2);

  const MeasuredResults whole = ReadRecords(output, *dialect.form, machine);
  ResultsCollector collector;
  RecordReader pieces(*dialect.form, collector, machine);
  for (size_t at = 0; at < output.size(); at += step) pieces.Feed(output.substr(at, step));
  Check(collector.Take(pieces.Finish()) == whole);

  // A line per line end at most, plus the last one.
  size_t lines = 1;
  for (char c : output) lines += c == '\n' || c == '\r';
  Check(whole.records == whole.programs.size() + whole.points.size() + whole.evaluations.size() +
                             whole.alignments.size() + whole.prompts.size() + whole.probes.size() +
                             whole.workOffsets.size() + whole.temperatures.size() + whole.errors.size() +
                             whole.events.size() + whole.timestamps.size());
  // Every line is at most one record, piece, other line or malformed record.
  Check(whole.records + whole.otherMachineRecords + whole.otherLines.size() + whole.malformed.size() <= lines);
  for (const auto& r : whole.programs) {
    CheckOrigin(r.origin, lines, machine);
    Check(r.units == 'M' || r.units == 'I');
    Check(ValidUtf8(r.name));
  }
  for (const auto& r : whole.points) CheckOrigin(r.origin, lines, machine);
  for (const auto& r : whole.prompts) CheckOrigin(r.origin, lines, machine), Check(ValidUtf8(r.text));
  for (const auto& r : whole.probes) {
    CheckOrigin(r.origin, lines, machine);
    Check(ValidUtf8(r.probe) && ValidUtf8(r.tip));
  }
  for (const auto& r : whole.temperatures) CheckOrigin(r.origin, lines, machine), Check(ValidUtf8(r.text));
  for (const auto& r : whole.otherLines) Check(r.line >= 1 && r.line <= lines && ValidUtf8(r.text) && !r.text.empty());
  for (const auto& r : whole.malformed) {
    Check(r.line >= 1 && r.line <= lines && !r.field.empty());
    Check(ValidUtf8(r.message) && ValidUtf8(r.text));
  }
  return 0;
}

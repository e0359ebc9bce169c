// How each dialect's records look once the control has printed them. Every dialect
// prints the same thing: a line with the record code, the MachineID and the fields,
// blank-separated. They differ in a few facts, and those facts are all the reader
// needs: which codes the dialect prints, whether the program name and the probe
// names are hexadecimal text, how a long record is cut, and what the print
// statement leaves on the line besides the fields. One table row per form, one
// reader for all of them (record_reader.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "results/record_codes.h"

namespace kolvane::results {

// How a name travels in a record.
enum class NameText {
  kPlain,  // as the host passed it (the rest of the line for a program name)
  kHex,    // four hexadecimal digits per UTF-16 code unit, blanks between pieces ignored
};

// A set of record codes, usable in constant tables.
class CodeSet {
 public:
  constexpr CodeSet(std::initializer_list<int32_t> codes) {
    for (int32_t code : codes) bits_[code / 64] |= uint64_t{1} << (code % 64);
  }
  constexpr bool Has(int32_t code) const {
    return code >= 0 && code < kRecordCodeLimit && (bits_[code / 64] >> (code % 64) & 1) != 0;
  }

 private:
  uint64_t bits_[2] = {0, 0};
};

struct RecordForm {
  std::string_view output;      // where the records appear, for help and messages
  std::string_view separators;  // the characters that stand between fields
  NameText programName;         // code 1
  NameText probeNames;          // codes 11 and 12
  CodeSet codes;                // the codes this form prints, the pieces 97 and 98 among them
  // A long program-name record starts with a piece that holds only its head (1,
  // MachineID, units letter) and the name follows in further pieces, so that a
  // head piece alone is a record with an empty name.
  bool headPiece;
  std::string_view lineEndText;  // printed text that closes each line, not part of the record
  std::string_view pointTail;    // what the stored-point statement may leave after its last field
  bool optionalTable2 = false;   // a stored point may end after its first table angle
};

// A dialect name as `kolvane results --dialect` takes it, and its form; form is null
// for a dialect whose records are not printed at all.
struct Dialect {
  std::string_view name;
  const RecordForm* form;
  std::string_view controllers;  // which controllers print this way
};

// Every dialect name, the FANUC form first.
std::span<const Dialect> Dialects();

// The dialect of that name (exact, lower case); null for an unknown name.
const Dialect* FindDialect(std::string_view name);

// The form of the FANUC-style base dialect (DPRNT on the output port).
const RecordForm& FanucForm();

}  // namespace kolvane::results

#include "results/record_reader.h"

#include <algorithm>

#include "results/record_text.h"

namespace kolvane::results {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// C0 control characters other than tab, and DEL: port control codes and padding.
bool IsDropped(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return (b < 0x20 && c != '\t') || b == 0x7F;
}

std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Why a field could not be read as what (a number, an integer): it is missing, or
// what stood there.
std::string Found(FieldScanner& scanner, const char* what = nullptr) {
  const std::string_view field = scanner.Peek();
  if (field.empty()) return "is missing";
  return "cannot be read from \"" + PrintedText(field) + "\"" + (what ? std::string(" as ") + what : "");
}

struct IntField {
  const char* name;
  int32_t* value;
};
struct NumberField {
  const char* name;
  double* value;
};

}  // namespace

RecordReader::RecordReader(const RecordForm& form, std::optional<int32_t> machine) : form_(form), machine_(machine) {}

void RecordReader::Feed(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = at;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    if (end > at) {
      lastBreak_ = 0;
      if (end == bytes.size()) {  // the line goes on in the next call
        partial_.append(bytes.substr(at));
        return;
      }
      if (partial_.empty()) {
        EndLine(bytes.substr(at, end - at));
      } else {
        partial_.append(bytes.substr(at, end - at));
        EndLine(partial_);
        partial_.clear();
      }
    } else if (partial_.empty() && !pairedBreak_ && lastBreak_ != 0 && lastBreak_ != bytes[end]) {
      pairedBreak_ = true;  // the second half of CR LF or LF CR
      at = end + 1;
      continue;
    } else if (!partial_.empty()) {
      EndLine(partial_);
      partial_.clear();
    } else {
      EndLine({});
    }
    lastBreak_ = bytes[end];
    pairedBreak_ = false;
    at = end + 1;
  }
}

void RecordReader::EndLine(std::string_view text) {
  ++line_;
  if (std::any_of(text.begin(), text.end(), IsDropped)) {
    scratch_.clear();
    for (char c : text)
      if (!IsDropped(c)) scratch_.push_back(c);
    text = scratch_;
  }
  text = TrimBlanks(text);
  if (!form_.lineEndText.empty() && text.ends_with(form_.lineEndText)) {
    text.remove_suffix(form_.lineEndText.size());
    text = TrimBlanks(text);
  }
  if (!text.empty()) ReadLine(text);
}

void RecordReader::ReadLine(std::string_view text) {
  FieldScanner scanner(text, form_.separators);
  const std::optional<int32_t> code = scanner.Int();
  if (!code || !form_.codes.Has(*code)) {
    results_.otherLines.push_back({line_, PrintedText(text)});
    return;
  }
  const std::optional<int32_t> machine = scanner.Int();
  if (!machine) {
    Malformed(line_, "machine id", "the MachineID " + Found(scanner), text);
    return;
  }
  if (machine_ && *machine != *machine_) {
    ++results_.otherMachineRecords;
    return;
  }
  if (*code == kRecordContinued || *code == kRecordLastPiece) {
    // The piece is the text after the MachineID and the one separator printed after it.
    std::string_view piece = scanner.Remaining();
    if (!piece.empty()) piece.remove_prefix(1);
    ReadPiece(*code, *machine, piece);
    return;
  }
  auto pending = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.machine == *machine; });
  if (pending != pending_.end()) EndPieces(pending);
  ReadFields(*code, {line_, *machine}, scanner, text);
}

void RecordReader::ReadPiece(int32_t code, int32_t machine, std::string_view piece) {
  auto pending = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.machine == machine; });
  if (pending == pending_.end()) {
    pending_.push_back({machine, line_, 0, {}});
    pending = pending_.end() - 1;
  }
  pending->text.append(piece);
  ++pending->pieces;
  if (code == kRecordLastPiece) {
    const Pending joined = std::move(*pending);
    pending_.erase(pending);
    ReadJoined(joined);
  }
}

void RecordReader::EndPieces(std::vector<Pending>::iterator pending) {
  const Pending ended = std::move(*pending);
  pending_.erase(pending);
  if (form_.headPiece && ended.pieces == 1) {
    ReadJoined(ended);
    return;
  }
  Malformed(ended.line, "piece 98",
            "the long record that starts here ends without its last piece (code 98) after " +
                std::to_string(ended.pieces) + (ended.pieces == 1 ? " piece" : " pieces"),
            ended.text);
}

void RecordReader::ReadJoined(const Pending& pending) {
  FieldScanner scanner(pending.text, form_.separators);
  const std::optional<int32_t> code = scanner.Int();
  if (!code || !form_.codes.Has(*code) || *code == kRecordContinued || *code == kRecordLastPiece) {
    Malformed(pending.line, "record code", "the pieces of a long record do not join to a record of this dialect",
              pending.text);
    return;
  }
  const std::optional<int32_t> machine = scanner.Int();
  if (!machine) {
    Malformed(pending.line, "machine id", "the MachineID of the joined record " + Found(scanner), pending.text);
    return;
  }
  ReadFields(*code, {pending.line, *machine}, scanner, pending.text);
}

void RecordReader::ReadFields(int32_t code, RecordOrigin origin, FieldScanner& scanner, std::string_view text) {
  auto ints = [&](std::initializer_list<IntField> fields) {
    for (const IntField& f : fields) {
      const std::optional<int32_t> v = scanner.Int();
      if (!v) {
        Malformed(origin.line, f.name, "the field " + Found(scanner, "an integer"), text);
        return false;
      }
      *f.value = *v;
    }
    return true;
  };
  auto numbers = [&](FieldScanner& s, std::initializer_list<NumberField> fields) {
    for (const NumberField& f : fields) {
      const std::optional<double> v = s.Number();
      if (!v) {
        Malformed(origin.line, f.name, "the field " + Found(s, "a number"), text);
        return false;
      }
      *f.value = *v;
    }
    return true;
  };
  auto ended = [&](FieldScanner& s, const char* last) {
    if (s.AtEnd()) {
      ++results_.records;
      return true;
    }
    Malformed(origin.line, "end of record",
              std::string("unexpected text \"") + PrintedText(s.Rest()) + "\" after the last field (" + last + ")",
              text);
    return false;
  };

  switch (code) {
    case kRecordProgramName: {
      ProgramNameRecord r{origin, 'I', {}};
      const std::optional<char> units = scanner.Letter();
      if (!units || (*units != 'M' && *units != 'I')) {
        Malformed(origin.line, "units letter", "the units letter is not M or I", text);
        return;
      }
      r.units = *units;
      const std::string_view name = scanner.Rest();
      if (form_.programName == NameText::kHex) {
        std::optional<std::string> decoded = DecodeHexText(name);
        if (!decoded) {
          Malformed(origin.line, "program name",
                    "the program name \"" + PrintedText(name) +
                        "\" is not hexadecimal text (four hexadecimal digits per character)",
                    text);
          return;
        }
        r.name = std::move(*decoded);
      } else {
        r.name = PrintedText(name);
      }
      results_.programs.push_back(std::move(r));
      ++results_.records;
      return;
    }
    case kRecordExecuteEnd:
    case kRecordExecutionDone:
    case kRecordProbeMissed:
      if (ended(scanner, "MachineID")) results_.events.push_back({origin, code});
      return;
    case kRecordEvaluate:
    case kRecordAlignment: {
      ElementRecord r{origin, 0, 0};
      if (!ints({{"high", &r.high}, {"low", &r.low}}) || !ended(scanner, "low")) return;
      (code == kRecordEvaluate ? results_.evaluations : results_.alignments).push_back(r);
      return;
    }
    case kRecordError: {
      ErrorRecord r{origin, 0};
      if (ints({{"error number", &r.number}}) && ended(scanner, "error number")) results_.errors.push_back(r);
      return;
    }
    case kRecordWorkOffset: {
      WorkOffsetRecord r{origin, 0, 0, 0};
      if (numbers(scanner, {{"x", &r.x}, {"y", &r.y}, {"z", &r.z}}) && ended(scanner, "z"))
        results_.workOffsets.push_back(r);
      return;
    }
    case kRecordStoredPoint: {
      StoredPoint p{};
      p.origin = origin;
      if (!ints({{"high", &p.high}, {"low", &p.low}, {"index", &p.index}})) return;
      std::string_view values = TrimBlanks(scanner.Remaining());
      if (!form_.pointTail.empty() && values.ends_with(form_.pointTail)) {
        values.remove_suffix(form_.pointTail.size());
      }
      FieldScanner rest(values, form_.separators);
      if (!numbers(rest, {{"x", &p.x}, {"y", &p.y}, {"z", &p.z}, {"table 1", &p.table1}})) return;
      if (!(form_.optionalTable2 && rest.AtEnd()) && !numbers(rest, {{"table 2", &p.table2}})) return;
      if (ended(rest, "table 2")) results_.points.push_back(p);
      return;
    }
    case kRecordProbeRadius:
    case kRecordProbeTool:
      if (ReadProbe(code, origin, scanner, text)) ++results_.records;
      return;
    case kRecordTimestamp: {
      TimestampRecord r{};
      r.origin = origin;
      if (ints({{"year", &r.year},
                {"month", &r.month},
                {"day", &r.day},
                {"hour", &r.hour},
                {"minute", &r.minute},
                {"second", &r.second}}) &&
          ended(scanner, "second"))
        results_.timestamps.push_back(r);
      return;
    }
    case kRecordPrompt: {
      PromptRecord r{origin, 0, 0, {}};
      if (!ints({{"high", &r.high}, {"low", &r.low}})) return;
      r.text = PrintedText(scanner.Rest());
      results_.prompts.push_back(std::move(r));
      ++results_.records;
      return;
    }
    case kRecordTemperature:
      results_.temperatures.push_back({origin, PrintedText(scanner.Rest())});
      ++results_.records;
      return;
    default:
      // A code of the form that this reader does not know: kept aside like any
      // line that is not a record.
      results_.otherLines.push_back({origin.line, PrintedText(text)});
      return;
  }
}

bool RecordReader::ReadProbe(int32_t code, RecordOrigin origin, FieldScanner& scanner, std::string_view text) {
  // The names may be empty (an empty tip name prints nothing), so the values are
  // taken from the end: the radius, before it for code 12 the two offsets and the
  // length; what stands before them are the names.
  std::vector<std::string_view> words;
  for (std::string_view w = scanner.Word(); !w.empty(); w = scanner.Word()) words.push_back(w);
  ProbeRecord r{};
  r.origin = origin;
  r.hasOffsets = code == kRecordProbeTool;
  const NumberField values[] = {{"x offset", &r.xOffset}, {"y offset", &r.yOffset}, {"length", &r.length},
                                {"radius", &r.radius}};
  const size_t count = r.hasOffsets ? 4 : 1;
  const NumberField* first = values + (4 - count);
  if (words.size() < count) {
    Malformed(origin.line, first[words.size()].name,
              std::string("the record has ") + std::to_string(words.size()) + " fields after the MachineID where " +
                  std::to_string(count) + (count == 1 ? " value is" : " values are") + " expected",
              text);
    return false;
  }
  const size_t names = words.size() - count;
  for (size_t i = 0; i < count; ++i) {
    FieldScanner value(words[names + i], form_.separators);
    const std::optional<double> v = value.Number();
    if (!v) {
      Malformed(origin.line, first[i].name,
                std::string("the field cannot be read from \"") + PrintedText(words[names + i]) + "\" as a number",
                text);
      return false;
    }
    *first[i].value = *v;
  }
  if (names > 2) {
    Malformed(origin.line, "probe and tip names",
              std::to_string(names) + " words stand where a probe and a tip name are expected", text);
    return false;
  }
  std::string* targets[] = {&r.probe, &r.tip};
  for (size_t i = 0; i < names; ++i) {
    if (form_.probeNames == NameText::kHex) {
      std::optional<std::string> decoded = DecodeHexText(words[i]);
      if (!decoded) {
        Malformed(origin.line, i == 0 ? "probe name" : "tip name",
                  "\"" + PrintedText(words[i]) + "\" is not hexadecimal text (four hexadecimal digits per character)",
                  text);
        return false;
      }
      *targets[i] = std::move(*decoded);
    } else {
      *targets[i] = PrintedText(words[i]);
    }
  }
  results_.probes.push_back(std::move(r));
  return true;
}

void RecordReader::Malformed(size_t line, std::string_view field, std::string message, std::string_view text) {
  results_.malformed.push_back({line, std::string(field), std::move(message), PrintedText(text)});
}

MeasuredResults RecordReader::Finish() {
  if (!partial_.empty()) {
    EndLine(partial_);
    partial_.clear();
  }
  while (!pending_.empty()) EndPieces(pending_.begin());
  MeasuredResults done = std::move(results_);
  results_ = {};
  line_ = 0;
  lastBreak_ = 0;
  pairedBreak_ = false;
  return done;
}

MeasuredResults ReadRecords(std::string_view output, const RecordForm& form, std::optional<int32_t> machine) {
  RecordReader reader(form, machine);
  reader.Feed(output);
  return reader.Finish();
}

}  // namespace kolvane::results

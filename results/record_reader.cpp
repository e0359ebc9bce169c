#include "results/record_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "results/record_text.h"

namespace kolvane::results {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// C0 control characters other than tab, and DEL: port control codes and padding.
bool IsDropped(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return (b < 0x20 && c != '\t') || b == 0x7F;
}

// What a port adds to the printed text by itself: NUL and DEL padding, the device
// controls DC1 to DC4 that open and close it. Dropping them needs no note.
bool IsPortControl(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b == 0 || (b >= 0x11 && b <= 0x14) || b == 0x7F;
}

// How much of a field or a record a message quotes.
constexpr size_t kFieldExcerpt = 40;
constexpr size_t kRecordExcerpt = 120;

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
  return "cannot be read from \"" + Excerpt(field, kFieldExcerpt) + "\"" + (what ? std::string(" as ") + what : "");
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

RecordReader::RecordReader(const RecordForm& form, RecordSink& sink, std::optional<int32_t> machine)
    : form_(form), sink_(sink), machine_(machine) {}

void RecordReader::AppendPartial(std::string_view bytes) {
  if (partial_.size() < kMaxLineBytes) partial_.append(bytes.substr(0, kMaxLineBytes - partial_.size()));
  partialBytes_ += bytes.size();
}

void RecordReader::Feed(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = at;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    if (end > at) {
      lastBreak_ = 0;
      if (end == bytes.size()) {  // the line goes on in the next call
        AppendPartial(bytes.substr(at));
        return;
      }
      if (partialBytes_ == 0) {
        EndLine(bytes.substr(at, end - at), end - at);
      } else {
        AppendPartial(bytes.substr(at, end - at));
        EndLine(partial_, partialBytes_);
        partial_.clear();
        partialBytes_ = 0;
      }
    } else if (partialBytes_ == 0 && !pairedBreak_ && lastBreak_ != 0 && lastBreak_ != bytes[end]) {
      pairedBreak_ = true;  // the second half of CR LF or LF CR
      at = end + 1;
      continue;
    } else if (partialBytes_ != 0) {
      EndLine(partial_, partialBytes_);
      partial_.clear();
      partialBytes_ = 0;
    } else {
      EndLine({}, 0);
    }
    lastBreak_ = bytes[end];
    pairedBreak_ = false;
    at = end + 1;
  }
}

void RecordReader::EndLine(std::string_view text, size_t length) {
  ++line_;
  if (length > kMaxLineBytes) {
    Malformed(line_, "line",
              "the line is " + std::to_string(length) + " bytes long, longer than any record (" +
                  std::to_string(kMaxLineBytes) + " bytes at most); it is not read",
              text);
    return;
  }
  // One look at every byte: control characters to drop, bytes beyond ASCII.
  bool dropped = false, wide = false;
  for (char c : text) {
    dropped = dropped || IsDropped(c);
    wide = wide || static_cast<unsigned char>(c) >= 0x80;
  }
  if (dropped) {
    scratch_.clear();
    char noted = 0;
    for (char c : text) {
      if (!IsDropped(c)) scratch_.push_back(c);
      else if (noted == 0 && !IsPortControl(c)) noted = c;
    }
    if (noted != 0) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(noted)));
      Note(line_, std::string("control characters were dropped from the line (the first: ") + code + ")");
    }
    text = scratch_;
  }
  if (wide && !IsUtf8(text))
    Note(line_, "the line is not UTF-8; its bytes were read as Latin-1 characters");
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
    ++counts_.otherLines;
    sink_.Other({line_, PrintedText(text)});
    return;
  }
  const std::optional<int32_t> machine = scanner.Int();
  if (!machine) {
    Malformed(line_, "machine id", "the MachineID " + Found(scanner), text);
    return;
  }
  if (machine_ && *machine != *machine_) {
    ++counts_.otherMachineRecords;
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
    if (pending_.size() == kMaxPendingRecords) EndPieces(pending_.begin());
    pending_.push_back({machine, line_, 0, {}});
    pending = pending_.end() - 1;
  }
  if (pending->text.size() + piece.size() > kMaxLineBytes) {
    const Pending cut = std::move(*pending);
    pending_.erase(pending);
    Malformed(cut.line, "piece 97",
              "the long record that starts here grows past " + std::to_string(kMaxLineBytes) +
                  " bytes, longer than any record, after " + std::to_string(cut.pieces) +
                  (cut.pieces == 1 ? " piece" : " pieces") + "; it is not read",
              cut.text);
    return;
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
      if (!s.LastNumberExact()) {
        // The double's own digits: all of them for an integer, the fewest that read back otherwise.
        char value[400];
        const auto written = std::fabs(*v) < 1e21
                                 ? std::to_chars(value, value + sizeof value, *v, std::chars_format::fixed)
                                 : std::to_chars(value, value + sizeof value, *v);
        Note(origin.line, std::string("field \"") + f.name +
                              "\": the number has more digits than a double keeps; it was read as " +
                              std::string(value, written.ptr));
      }
      *f.value = *v;
    }
    return true;
  };
  auto ended = [&](FieldScanner& s, const char* last) {
    if (s.AtEnd()) {
      Record();
      return true;
    }
    Malformed(origin.line, "end of record",
              std::string("unexpected text \"") + Excerpt(s.Rest(), kFieldExcerpt) + "\" after the last field (" +
                  last + ")",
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
                    "the program name \"" + Excerpt(name, kFieldExcerpt) +
                        "\" is not hexadecimal text (four hexadecimal digits per character)",
                    text);
          return;
        }
        r.name = std::move(*decoded);
      } else {
        r.name = PrintedText(name);
      }
      Record();
      sink_.Program(r);
      return;
    }
    case kRecordExecuteEnd:
    case kRecordExecutionDone:
    case kRecordProbeMissed:
      if (ended(scanner, "MachineID")) sink_.Event({origin, code});
      return;
    case kRecordEvaluate:
    case kRecordAlignment: {
      ElementRecord r{origin, 0, 0};
      if (!ints({{"high", &r.high}, {"low", &r.low}}) || !ended(scanner, "low")) return;
      if (code == kRecordEvaluate) sink_.Evaluation(r);
      else sink_.Alignment(r);
      return;
    }
    case kRecordError: {
      ErrorRecord r{origin, 0};
      if (ints({{"error number", &r.number}}) && ended(scanner, "error number")) sink_.Error(r);
      return;
    }
    case kRecordWorkOffset: {
      WorkOffsetRecord r{origin, 0, 0, 0};
      if (numbers(scanner, {{"x", &r.x}, {"y", &r.y}, {"z", &r.z}}) && ended(scanner, "z")) sink_.WorkOffset(r);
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
      if (ended(rest, "table 2")) sink_.Point(p);
      return;
    }
    case kRecordProbeRadius:
    case kRecordProbeTool:
      ReadProbe(code, origin, scanner, text);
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
        sink_.Timestamp(r);
      return;
    }
    case kRecordPrompt: {
      PromptRecord r{origin, 0, 0, {}};
      if (!ints({{"high", &r.high}, {"low", &r.low}})) return;
      r.text = PrintedText(scanner.Rest());
      Record();
      sink_.Prompt(r);
      return;
    }
    case kRecordTemperature:
      Record();
      sink_.Temperature({origin, PrintedText(scanner.Rest())});
      return;
    default:
      // A code of the form that this reader does not know: kept aside like any
      // line that is not a record.
      ++counts_.otherLines;
      sink_.Other({origin.line, PrintedText(text)});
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
                std::string("the field cannot be read from \"") + Excerpt(words[names + i], kFieldExcerpt) +
                    "\" as a number",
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
                  "\"" + Excerpt(words[i], kFieldExcerpt) + "\" is not hexadecimal text (four hexadecimal digits per character)",
                  text);
        return false;
      }
      *targets[i] = std::move(*decoded);
    } else {
      *targets[i] = PrintedText(words[i]);
    }
  }
  Record();
  sink_.Probe(r);
  return true;
}

void RecordReader::Malformed(size_t line, std::string_view field, std::string message, std::string_view text) {
  ++counts_.malformed;
  sink_.Malformed({line, std::string(field), std::move(message), Excerpt(text, kRecordExcerpt)});
}

void RecordReader::Note(size_t line, std::string text) {
  ++counts_.notes;
  sink_.Note({line, std::move(text)});
}

ReadCounts RecordReader::Finish() {
  if (partialBytes_ != 0) {
    EndLine(partial_, partialBytes_);
    partial_.clear();
    partialBytes_ = 0;
  }
  while (!pending_.empty()) EndPieces(pending_.begin());
  ReadCounts done = counts_;
  done.lines = line_;
  counts_ = {};
  line_ = 0;
  lastBreak_ = 0;
  pairedBreak_ = false;
  return done;
}

MeasuredResults ReadRecords(std::string_view output, const RecordForm& form, std::optional<int32_t> machine) {
  ResultsCollector collector;
  RecordReader reader(form, collector, machine);
  reader.Feed(output);
  return collector.Take(reader.Finish());
}

}  // namespace kolvane::results

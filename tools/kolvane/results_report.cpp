#include "tools/kolvane/results_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <cstdio>
#include <vector>

#include "platform/text.h"
#include "results/record_codes.h"
#include "tools/kolvane/defaults_report.h"
#include "tools/kolvane/number_text.h"
#include "tools/kolvane/spool.h"

namespace kolvane::tools {

namespace {

using namespace results;

std::string Number(double value) { return ShortestNumber(value); }

// A JSON number that stays a real number for a reader: "0.0", "12.5", "1.5e-05".
void AppendJsonNumber(std::string& out, double value) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
  for (const char* c = buffer; c != r.ptr; ++c)
    if (*c == '.' || *c == 'e') return;
  out += ".0";
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += ch;
    }
  }
  out += '"';
}

std::string JsonString(std::string_view utf8) {
  std::string out;
  AppendJsonString(out, utf8);
  return out;
}

std::string Quoted(const std::string& text) { return "\"" + CLiteral(platform::FromUtf8(text)) + "\""; }

const char* UnitsName(char units) { return units == 'M' ? "mm" : "inch"; }

const char* ErrorMeaning(int32_t number) { return number == kErrorUnitsMismatch ? "units mismatch" : ""; }

const char* EventName(int32_t code) {
  return code == kRecordProbeMissed ? "probe point not found" : "end of execution";
}

std::string TimestampText(const TimestampRecord& t) {
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The columns of the CSV, in order; a record fills those it has.
enum Column {
  kLine, kMachine, kCode, kRecord, kHigh, kLow, kIndex, kX, kY, kZ, kTable1, kTable2, kUnits, kName, kProbe, kTip,
  kRadius, kXOffset, kYOffset, kLength, kNumber, kText, kColumnCount
};
const char* const kColumnNames[kColumnCount] = {
    "line", "machine", "code",  "record", "high", "low",    "index",    "x",        "y",      "z",      "table1",
    "table2", "units", "name", "probe",  "tip",  "radius", "x_offset", "y_offset", "length", "number", "text"};

// One record as the table and the CSV show it: its fields by column, and a short
// text of them for the table's list of other records.
struct Row {
  RecordOrigin origin;
  int32_t code = 0;
  const char* record = "";
  std::array<std::string, kColumnCount> cells;
  std::string details;
};

// Turns each record into a Row for Emit.
class RowOutput : public ResultsOutput {
 public:
  void Program(const ProgramNameRecord& p) override {
    Row row = Start(p.origin, kRecordProgramName, "program name");
    row.cells[kUnits] = UnitsName(p.units);
    row.cells[kName] = p.name;
    row.details = Quoted(p.name) + " (" + UnitsName(p.units) + ")";
    Emit(row);
  }
  void Point(const StoredPoint& p) override {
    Row row = Start(p.origin, kRecordStoredPoint, "stored point");
    row.cells[kHigh] = std::to_string(p.high);
    row.cells[kLow] = std::to_string(p.low);
    row.cells[kIndex] = std::to_string(p.index);
    row.cells[kX] = Number(p.x);
    row.cells[kY] = Number(p.y);
    row.cells[kZ] = Number(p.z);
    row.cells[kTable1] = Number(p.table1);
    row.cells[kTable2] = Number(p.table2);
    Emit(row);
  }
  void Evaluation(const ElementRecord& e) override { Element(e, kRecordEvaluate, "evaluation"); }
  void Alignment(const ElementRecord& e) override { Element(e, kRecordAlignment, "alignment"); }
  void Prompt(const PromptRecord& p) override {
    Row row = Start(p.origin, kRecordPrompt, "prompt");
    row.cells[kHigh] = std::to_string(p.high);
    row.cells[kLow] = std::to_string(p.low);
    row.cells[kText] = p.text;
    row.details = "high " + row.cells[kHigh] + ", low " + row.cells[kLow] + ", " + Quoted(p.text);
    Emit(row);
  }
  void Probe(const ProbeRecord& p) override {
    Row row = Start(p.origin, p.hasOffsets ? kRecordProbeTool : kRecordProbeRadius,
                    p.hasOffsets ? "probe offsets" : "probe radius");
    row.cells[kProbe] = p.probe;
    row.cells[kTip] = p.tip;
    row.cells[kRadius] = Number(p.radius);
    row.details = "probe " + Quoted(p.probe) + ", tip " + Quoted(p.tip);
    if (p.hasOffsets) {
      row.cells[kXOffset] = Number(p.xOffset);
      row.cells[kYOffset] = Number(p.yOffset);
      row.cells[kLength] = Number(p.length);
      row.details += ", x offset " + row.cells[kXOffset] + ", y offset " + row.cells[kYOffset] + ", length " +
                     row.cells[kLength];
    }
    row.details += ", radius " + row.cells[kRadius];
    Emit(row);
  }
  void WorkOffset(const WorkOffsetRecord& w) override {
    Row row = Start(w.origin, kRecordWorkOffset, "work offset");
    row.cells[kX] = Number(w.x);
    row.cells[kY] = Number(w.y);
    row.cells[kZ] = Number(w.z);
    row.details = "x " + row.cells[kX] + ", y " + row.cells[kY] + ", z " + row.cells[kZ];
    Emit(row);
  }
  void Temperature(const TemperatureRecord& t) override {
    Row row = Start(t.origin, kRecordTemperature, "temperature");
    row.cells[kText] = t.text;
    row.details = Quoted(t.text);
    Emit(row);
  }
  void Error(const ErrorRecord& e) override {
    Row row = Start(e.origin, kRecordError, "error");
    const std::string meaning = ErrorMeaning(e.number);
    row.cells[kNumber] = std::to_string(e.number);
    row.cells[kText] = meaning;
    row.details = row.cells[kNumber] + (meaning.empty() ? "" : " (" + meaning + ")");
    Emit(row);
  }
  void Event(const EventRecord& e) override { Emit(Start(e.origin, e.code, EventName(e.code))); }
  void Timestamp(const TimestampRecord& t) override {
    Row row = Start(t.origin, kRecordTimestamp, "timestamp");
    row.cells[kText] = TimestampText(t);
    row.details = row.cells[kText];
    Emit(row);
  }

 protected:
  virtual void Emit(const Row& row) = 0;

 private:
  static Row Start(const RecordOrigin& origin, int32_t code, const char* record) {
    Row row;
    row.origin = origin;
    row.code = code;
    row.record = record;
    row.cells[kLine] = std::to_string(origin.line);
    row.cells[kMachine] = std::to_string(origin.machine);
    row.cells[kCode] = std::to_string(code);
    row.cells[kRecord] = record;
    return row;
  }
  void Element(const ElementRecord& e, int32_t code, const char* record) {
    Row row = Start(e.origin, code, record);
    row.cells[kHigh] = std::to_string(e.high);
    row.cells[kLow] = std::to_string(e.low);
    row.details = "high " + row.cells[kHigh] + ", low " + row.cells[kLow];
    Emit(row);
  }
};

// The width of UTF-8 text on the screen, one column per character.
size_t Columns(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A table whose rows are spooled as they come, cells separated by tabs (a cell is
// Printable, so it holds none), and written aligned at the end.
class SpooledTable {
 public:
  explicit SpooledTable(std::vector<std::string> header) : header_(std::move(header)), widths_(header_.size(), 0) {
    for (size_t c = 0; c < header_.size(); ++c) widths_[c] = Columns(header_[c]);
  }
  void Add(std::initializer_list<std::string_view> cells) {
    line_.clear();
    size_t c = 0;
    for (std::string_view cell : cells) {
      const size_t start = line_.size() + (c > 0);
      if (c > 0) line_ += '\t';
      AppendPrintable(line_, cell);
      widths_[c] = std::max(widths_[c], Columns(std::string_view(line_).substr(start)));
      ++c;
    }
    line_ += '\n';
    rows_.Write(line_);
  }
  bool empty() const { return rows_.empty(); }
  void WriteTo(OutputFile& out) {
    out.Write(Line(header_));
    std::string carry;
    rows_.Replay([&](std::string_view bytes) {
      carry.append(bytes);
      size_t start = 0;
      for (size_t end; (end = carry.find('\n', start)) != std::string::npos; start = end + 1)
        out.Write(Line(Split(std::string_view(carry).substr(start, end - start))));
      carry.erase(0, start);
    });
  }

 private:
  static std::vector<std::string> Split(std::string_view line) {
    std::vector<std::string> cells;
    for (size_t start = 0;;) {
      const size_t tab = line.find('\t', start);
      cells.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
      if (tab == std::string_view::npos) return cells;
      start = tab + 1;
    }
  }
  std::string Line(const std::vector<std::string>& cells) const {
    std::string line;
    for (size_t c = 0; c < cells.size(); ++c) {
      line += cells[c];
      if (c + 1 < cells.size()) line.append(widths_[c] + 2 - Columns(cells[c]), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
  }

  std::vector<std::string> header_;
  std::vector<size_t> widths_;
  std::string line_;
  Spool rows_;
};

// How many other lines the table shows; JSON carries them all.
constexpr size_t kOtherLinesShown = 10;

class TableOutput : public RowOutput {
 public:
  TableOutput(OutputFile& out, std::string label) : out_(out), label_(std::move(label)) {}

  void Other(const OtherLine& o) override {
    if (otherLines_.size() < kOtherLinesShown) otherLines_.push_back(o);
  }

  void Finish(const ReadCounts& counts) override {
    std::string head = label_ + ": " + Plural(counts.records, "record", "records");
    if (counts.otherMachineRecords)
      head += ", " + Plural(counts.otherMachineRecords, "record", "records") + " of other machines";
    head += ", " + Plural(counts.otherLines, "line that is not a record", "lines that are not records");
    if (counts.malformed) head += ", " + Plural(counts.malformed, "malformed record", "malformed records");
    out_.Write(head + "\n");
    if (!points_.empty()) {
      out_.Write("\nStored points\n");
      points_.WriteTo(out_);
    }
    if (!others_.empty()) {
      out_.Write("\nOther records\n");
      others_.WriteTo(out_);
    }
    if (!otherLines_.empty()) {
      out_.Write("\nLines that are not records\n");
      SpooledTable lines({"LINE", "TEXT"});
      for (const OtherLine& o : otherLines_) lines.Add({std::to_string(o.line), o.text});
      lines.WriteTo(out_);
      if (counts.otherLines > otherLines_.size())
        out_.Write("... and " + std::to_string(counts.otherLines - otherLines_.size()) +
                   " more (--json lists them all)\n");
    }
  }

 protected:
  void Emit(const Row& row) override {
    if (row.code == kRecordStoredPoint)
      points_.Add({row.cells[kLine], row.cells[kMachine], row.cells[kHigh], row.cells[kLow], row.cells[kIndex],
                   row.cells[kX], row.cells[kY], row.cells[kZ], row.cells[kTable1], row.cells[kTable2]});
    else
      others_.Add({row.cells[kLine], row.cells[kMachine], row.cells[kCode], row.record, row.details});
  }

 private:
  OutputFile& out_;
  std::string label_;
  SpooledTable points_{{"LINE", "MACHINE", "HIGH", "LOW", "INDEX", "X", "Y", "Z", "TABLE 1", "TABLE 2"}};
  SpooledTable others_{{"LINE", "MACHINE", "CODE", "RECORD", "VALUES"}};
  std::vector<OtherLine> otherLines_;
};

bool NeedsQuotes(const std::string& text) {
  for (char c : text)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

void AppendCsvField(std::string& out, const std::string& text) {
  if (!NeedsQuotes(text)) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

class CsvOutput : public RowOutput {
 public:
  explicit CsvOutput(OutputFile& out) : out_(out) {
    std::string header;
    for (const char* column : kColumnNames) header += std::string(header.empty() ? "" : ",") + column;
    out_.Write(header + "\n");
  }
  void Finish(const ReadCounts&) override {}

 protected:
  void Emit(const Row& row) override {
    line_.clear();
    for (size_t c = 0; c < kColumnCount; ++c) {
      if (c > 0) line_ += ',';
      AppendCsvField(line_, row.cells[c]);
    }
    line_ += '\n';
    out_.Write(line_);
  }

 private:
  OutputFile& out_;
  std::string line_;
};

// The members of one JSON object, appended to a text that is reused record after record.
class Members {
 public:
  void Clear() { text_.clear(); }
  Members& Int(const char* key, long long value) {
    Key(key);
    char digits[24];
    text_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    return *this;
  }
  Members& Real(const char* key, double value) {
    Key(key);
    AppendJsonNumber(text_, value);
    return *this;
  }
  Members& Text(const char* key, std::string_view value) {
    Key(key);
    AppendJsonString(text_, value);
    return *this;
  }
  Members& Origin(const RecordOrigin& o) { return Int("line", static_cast<long long>(o.line)).Int("machine", o.machine); }
  const std::string& text() const { return text_; }

 private:
  void Key(const char* key) {
    if (!text_.empty()) text_ += ", ";
    text_ += '"';
    text_ += key;
    text_ += "\": ";
  }
  std::string text_;
};

// The JSON document: one spooled array per kind of record, in the document's order.
class JsonOutput : public ResultsOutput {
 public:
  JsonOutput(OutputFile& out, std::string dialect) : out_(out), dialect_(std::move(dialect)) {}

  void Program(const ProgramNameRecord& p) override {
    Start().Origin(p.origin).Text("units", UnitsName(p.units)).Text("name", p.name);
    Add(kPrograms);
  }
  void Point(const StoredPoint& p) override {
    Start().Origin(p.origin).Int("high", p.high).Int("low", p.low).Int("index", p.index);
    m_.Real("x", p.x).Real("y", p.y).Real("z", p.z).Real("table1", p.table1).Real("table2", p.table2);
    Add(kPoints);
  }
  void Evaluation(const ElementRecord& e) override { Element(kEvaluations, e); }
  void Alignment(const ElementRecord& e) override { Element(kAlignments, e); }
  void Prompt(const PromptRecord& p) override {
    Start().Origin(p.origin).Int("high", p.high).Int("low", p.low).Text("text", p.text);
    Add(kPrompts);
  }
  void Probe(const ProbeRecord& p) override {
    Start().Origin(p.origin).Int("code", p.hasOffsets ? kRecordProbeTool : kRecordProbeRadius);
    m_.Text("probe", p.probe).Text("tip", p.tip).Real("radius", p.radius);
    if (p.hasOffsets) m_.Real("xOffset", p.xOffset).Real("yOffset", p.yOffset).Real("length", p.length);
    Add(kProbes);
  }
  void WorkOffset(const WorkOffsetRecord& w) override {
    Start().Origin(w.origin).Real("x", w.x).Real("y", w.y).Real("z", w.z);
    Add(kWorkOffsets);
  }
  void Temperature(const TemperatureRecord& t) override {
    Start().Origin(t.origin).Text("text", t.text);
    Add(kTemperatures);
  }
  void Error(const ErrorRecord& e) override {
    Start().Origin(e.origin).Int("number", e.number);
    if (*ErrorMeaning(e.number) != '\0') m_.Text("meaning", ErrorMeaning(e.number));
    Add(kErrors);
  }
  void Event(const EventRecord& e) override {
    Start().Origin(e.origin).Int("code", e.code).Text("meaning", EventName(e.code));
    Add(kEvents);
  }
  void Timestamp(const TimestampRecord& t) override {
    Start().Origin(t.origin).Int("year", t.year).Int("month", t.month).Int("day", t.day);
    m_.Int("hour", t.hour).Int("minute", t.minute).Int("second", t.second);
    Add(kTimestamps);
  }
  void Other(const OtherLine& o) override {
    Start().Int("line", static_cast<long long>(o.line)).Text("text", o.text);
    Add(kOtherLines);
  }
  void Malformed(const MalformedRecord& m) override {
    Start().Int("line", static_cast<long long>(m.line)).Text("field", m.field).Text("message", m.message);
    m_.Text("text", m.text);
    Add(kMalformed);
  }
  void Note(const ReadNote& n) override {
    Start().Int("line", static_cast<long long>(n.line)).Text("text", n.text);
    Add(kNotes);
  }

  void Finish(const ReadCounts& counts) override {
    out_.Write("{\n  \"dialect\": " + JsonString(dialect_) + ",\n  \"records\": " + std::to_string(counts.records) +
               ",\n  \"otherMachineRecords\": " + std::to_string(counts.otherMachineRecords));
    for (size_t s = 0; s < kSectionCount; ++s) {
      out_.Write(",\n  \"" + std::string(kSectionNames[s]) + "\": [");
      if (!sections_[s].empty()) {
        sections_[s].Replay([&](std::string_view bytes) { out_.Write(bytes); });
        out_.Write("\n  ");
      }
      out_.Write("]");
    }
    out_.Write("\n}\n");
  }

 private:
  enum Section {
    kPrograms, kPoints, kEvaluations, kAlignments, kPrompts, kProbes, kWorkOffsets, kTemperatures, kErrors, kEvents,
    kTimestamps, kOtherLines, kMalformed, kNotes, kSectionCount
  };
  static constexpr const char* kSectionNames[kSectionCount] = {
      "programs", "points", "evaluations", "alignments", "prompts", "probes", "workOffsets", "temperatures", "errors",
      "events", "timestamps", "otherLines", "malformed", "notes"};

  Members& Start() {
    m_.Clear();
    return m_;
  }
  void Element(Section section, const ElementRecord& e) {
    Start().Origin(e.origin).Int("high", e.high).Int("low", e.low);
    Add(section);
  }
  // The object of m_ as the next element of section.
  void Add(Section section) {
    Spool& spool = sections_[section];
    line_.assign(spool.empty() ? "\n    {" : ",\n    {");
    line_ += m_.text();
    line_ += '}';
    spool.Write(line_);
  }

  OutputFile& out_;
  std::string dialect_;
  Members m_;
  std::string line_;
  Spool sections_[kSectionCount];
};

// How many malformed records and notes standard error lists one by one.
constexpr size_t kProblemsShown = 10;

class ProblemReport : public ResultsOutput {
 public:
  explicit ProblemReport(std::FILE* err) : err_(err) {}

  void Malformed(const MalformedRecord& m) override {
    if (malformed_++ >= kProblemsShown) return;
    Print("kolvane: line " + std::to_string(m.line) + ", field \"" + m.field + "\": " + Printable(m.message) +
          "\n  " + CLiteral(platform::FromUtf8(m.text)) + "\n");
  }
  void Note(const ReadNote& n) override {
    if (notes_++ >= kProblemsShown) return;
    Print("kolvane: note: line " + std::to_string(n.line) + ": " + Printable(n.text) + "\n");
  }
  void Finish(const ReadCounts&) override {
    if (malformed_ > kProblemsShown)
      Print("kolvane: ... and " + Plural(malformed_ - kProblemsShown, "more malformed record", "more malformed records") +
            " (--json lists them all)\n");
    if (notes_ > kProblemsShown)
      Print("kolvane: note: ... and " + Plural(notes_ - kProblemsShown, "more note", "more notes") +
            " (--json lists them all)\n");
  }

 private:
  void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), err_); }

  std::FILE* err_;
  size_t malformed_ = 0, notes_ = 0;
};

}  // namespace

std::string Printable(std::string_view utf8) {
  std::string out;
  AppendPrintable(out, utf8);
  return out;
}

void AppendPrintable(std::string& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    char escape[8];
    if (c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      // U+0080 to U+009F, the C1 controls, which terminals act on.
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(utf8[++i]));
      out += escape;
    } else {
      out += utf8[i];
    }
  }
}

std::unique_ptr<ResultsOutput> MakeResultsTable(OutputFile& out, std::string label) {
  return std::make_unique<TableOutput>(out, std::move(label));
}
std::unique_ptr<ResultsOutput> MakeResultsJson(OutputFile& out, std::string dialect) {
  return std::make_unique<JsonOutput>(out, std::move(dialect));
}
std::unique_ptr<ResultsOutput> MakeResultsCsv(OutputFile& out) { return std::make_unique<CsvOutput>(out); }
std::unique_ptr<ResultsOutput> MakeProblemReport(std::FILE* err) { return std::make_unique<ProblemReport>(err); }

}  // namespace kolvane::tools

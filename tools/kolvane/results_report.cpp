#include "tools/kolvane/results_report.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstdio>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/text.h"
#include "results/record_codes.h"
#include "tools/kolvane/defaults_report.h"

namespace kolvane::tools {

namespace {

using namespace results;
using nlohmann::ordered_json;

// The shortest text that reads back as the same double: without an exponent for
// the values a machine measures, with one for the very small and very large.
std::string Number(double value) {
  char buffer[64];
  const double magnitude = value < 0 ? -value : value;
  const bool plain = magnitude == 0 || (magnitude >= 1e-9 && magnitude < 1e15);
  const auto r = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                       : std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

std::string Quoted(const std::string& text) { return "\"" + CLiteral(platform::FromUtf8(text)) + "\""; }

const char* UnitsName(char units) { return units == 'M' ? "mm" : "inch"; }

std::string ErrorMeaning(int32_t number) { return number == kErrorUnitsMismatch ? "units mismatch" : ""; }

const char* EventName(int32_t code) {
  return code == kRecordProbeMissed ? "probe point not found" : "end of execution";
}

std::string Timestamp(const TimestampRecord& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

// The columns of the CSV, in order; a record fills those it has.
const char* const kColumns[] = {"line",  "machine", "code",  "record", "high",   "low",      "index",    "x",
                                "y",     "z",       "table1", "table2", "units", "name",     "probe",    "tip",
                                "radius", "x_offset", "y_offset", "length", "number", "text"};

// One record: where it came from, and its fields by column, with a short text of
// them for the table.
struct Row {
  size_t line;
  int32_t machine;
  int32_t code;
  std::string record;
  std::map<std::string, std::string> cells;
  std::string details;
};

std::vector<Row> Rows(const MeasuredResults& r, bool withPoints) {
  std::vector<Row> rows;
  auto add = [&](const RecordOrigin& o, int32_t code, std::string record, std::map<std::string, std::string> cells,
                 std::string details) {
    rows.push_back({o.line, o.machine, code, std::move(record), std::move(cells), std::move(details)});
  };
  for (const ProgramNameRecord& p : r.programs)
    add(p.origin, kRecordProgramName, "program name", {{"units", UnitsName(p.units)}, {"name", p.name}},
        Quoted(p.name) + " (" + UnitsName(p.units) + ")");
  if (withPoints) {
    for (const StoredPoint& p : r.points)
      add(p.origin, kRecordStoredPoint, "stored point",
          {{"high", std::to_string(p.high)}, {"low", std::to_string(p.low)}, {"index", std::to_string(p.index)},
           {"x", Number(p.x)}, {"y", Number(p.y)}, {"z", Number(p.z)}, {"table1", Number(p.table1)},
           {"table2", Number(p.table2)}},
          "");
  }
  auto element = [&](const ElementRecord& e, int32_t code, const char* record) {
    add(e.origin, code, record, {{"high", std::to_string(e.high)}, {"low", std::to_string(e.low)}},
        "high " + std::to_string(e.high) + ", low " + std::to_string(e.low));
  };
  for (const ElementRecord& e : r.evaluations) element(e, kRecordEvaluate, "evaluation");
  for (const ElementRecord& e : r.alignments) element(e, kRecordAlignment, "alignment");
  for (const PromptRecord& p : r.prompts)
    add(p.origin, kRecordPrompt, "prompt",
        {{"high", std::to_string(p.high)}, {"low", std::to_string(p.low)}, {"text", p.text}},
        "high " + std::to_string(p.high) + ", low " + std::to_string(p.low) + ", " + Quoted(p.text));
  for (const ProbeRecord& p : r.probes) {
    std::map<std::string, std::string> cells{{"probe", p.probe}, {"tip", p.tip}, {"radius", Number(p.radius)}};
    std::string details = "probe " + Quoted(p.probe) + ", tip " + Quoted(p.tip);
    if (p.hasOffsets) {
      cells.insert({{"x_offset", Number(p.xOffset)}, {"y_offset", Number(p.yOffset)}, {"length", Number(p.length)}});
      details += ", x offset " + Number(p.xOffset) + ", y offset " + Number(p.yOffset) + ", length " +
                 Number(p.length);
    }
    add(p.origin, p.hasOffsets ? kRecordProbeTool : kRecordProbeRadius, p.hasOffsets ? "probe offsets" : "probe radius",
        std::move(cells), details + ", radius " + Number(p.radius));
  }
  for (const WorkOffsetRecord& w : r.workOffsets)
    add(w.origin, kRecordWorkOffset, "work offset", {{"x", Number(w.x)}, {"y", Number(w.y)}, {"z", Number(w.z)}},
        "x " + Number(w.x) + ", y " + Number(w.y) + ", z " + Number(w.z));
  for (const TemperatureRecord& t : r.temperatures)
    add(t.origin, kRecordTemperature, "temperature", {{"text", t.text}}, Quoted(t.text));
  for (const ErrorRecord& e : r.errors) {
    const std::string meaning = ErrorMeaning(e.number);
    add(e.origin, kRecordError, "error", {{"number", std::to_string(e.number)}, {"text", meaning}},
        std::to_string(e.number) + (meaning.empty() ? "" : " (" + meaning + ")"));
  }
  for (const EventRecord& e : r.events) add(e.origin, e.code, EventName(e.code), {}, "");
  for (const TimestampRecord& t : r.timestamps)
    add(t.origin, kRecordTimestamp, "timestamp", {{"text", Timestamp(t)}}, Timestamp(t));
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.line < b.line; });
  return rows;
}

// The width of UTF-8 text on the screen, one column per character.
size_t Columns(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string Table(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Columns(row[c]));
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line.append(widths[c] + 2 - Columns(row[c]), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

std::string Plural(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// How many other lines the table shows; JSON carries them all.
constexpr size_t kOtherLinesShown = 10;

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos && (text.empty() || (text.front() != ' ' && text.back() != ' ')))
    return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string FormatResultsTable(const MeasuredResults& r, std::string_view dialect) {
  std::string text = std::string(dialect) + ": " + Plural(r.records, "record", "records");
  if (r.otherMachineRecords) text += ", " + Plural(r.otherMachineRecords, "record", "records") + " of other machines";
  text += ", " + Plural(r.otherLines.size(), "line that is not a record", "lines that are not records");
  if (!r.malformed.empty()) text += ", " + Plural(r.malformed.size(), "malformed record", "malformed records");
  text += "\n";

  if (!r.points.empty()) {
    std::vector<std::vector<std::string>> rows{
        {"LINE", "MACHINE", "HIGH", "LOW", "INDEX", "X", "Y", "Z", "TABLE 1", "TABLE 2"}};
    for (const StoredPoint& p : r.points)
      rows.push_back({std::to_string(p.origin.line), std::to_string(p.origin.machine), std::to_string(p.high),
                      std::to_string(p.low), std::to_string(p.index), Number(p.x), Number(p.y), Number(p.z),
                      Number(p.table1), Number(p.table2)});
    text += "\nStored points\n" + Table(rows);
  }
  const std::vector<Row> records = Rows(r, false);
  if (!records.empty()) {
    std::vector<std::vector<std::string>> rows{{"LINE", "MACHINE", "CODE", "RECORD", "VALUES"}};
    for (const Row& row : records)
      rows.push_back({std::to_string(row.line), std::to_string(row.machine), std::to_string(row.code), row.record,
                      row.details});
    text += "\nOther records\n" + Table(rows);
  }
  if (!r.otherLines.empty()) {
    std::vector<std::vector<std::string>> rows{{"LINE", "TEXT"}};
    for (size_t i = 0; i < r.otherLines.size() && i < kOtherLinesShown; ++i)
      rows.push_back({std::to_string(r.otherLines[i].line), r.otherLines[i].text});
    text += "\nLines that are not records\n" + Table(rows);
    if (r.otherLines.size() > kOtherLinesShown)
      text += "... and " + std::to_string(r.otherLines.size() - kOtherLinesShown) + " more (--json lists them all)\n";
  }
  return text;
}

std::string FormatResultsJson(const MeasuredResults& r, std::string_view dialect) {
  auto origin = [](const RecordOrigin& o) { return ordered_json{{"line", o.line}, {"machine", o.machine}}; };
  ordered_json out;
  out["dialect"] = dialect;
  out["records"] = r.records;
  out["otherMachineRecords"] = r.otherMachineRecords;
  ordered_json& programs = out["programs"] = ordered_json::array();
  for (const ProgramNameRecord& p : r.programs) {
    ordered_json j = origin(p.origin);
    j["units"] = UnitsName(p.units);
    j["name"] = p.name;
    programs.push_back(j);
  }
  ordered_json& points = out["points"] = ordered_json::array();
  for (const StoredPoint& p : r.points) {
    ordered_json j = origin(p.origin);
    j.update({{"high", p.high}, {"low", p.low}, {"index", p.index}, {"x", p.x}, {"y", p.y}, {"z", p.z},
              {"table1", p.table1}, {"table2", p.table2}});
    points.push_back(j);
  }
  auto elements = [&](const char* name, const std::vector<ElementRecord>& list) {
    ordered_json& a = out[name] = ordered_json::array();
    for (const ElementRecord& e : list) {
      ordered_json j = origin(e.origin);
      j.update({{"high", e.high}, {"low", e.low}});
      a.push_back(j);
    }
  };
  elements("evaluations", r.evaluations);
  elements("alignments", r.alignments);
  ordered_json& prompts = out["prompts"] = ordered_json::array();
  for (const PromptRecord& p : r.prompts) {
    ordered_json j = origin(p.origin);
    j.update({{"high", p.high}, {"low", p.low}, {"text", p.text}});
    prompts.push_back(j);
  }
  ordered_json& probes = out["probes"] = ordered_json::array();
  for (const ProbeRecord& p : r.probes) {
    ordered_json j = origin(p.origin);
    j.update({{"code", p.hasOffsets ? kRecordProbeTool : kRecordProbeRadius}, {"probe", p.probe}, {"tip", p.tip},
              {"radius", p.radius}});
    if (p.hasOffsets) j.update({{"xOffset", p.xOffset}, {"yOffset", p.yOffset}, {"length", p.length}});
    probes.push_back(j);
  }
  ordered_json& offsets = out["workOffsets"] = ordered_json::array();
  for (const WorkOffsetRecord& w : r.workOffsets) {
    ordered_json j = origin(w.origin);
    j.update({{"x", w.x}, {"y", w.y}, {"z", w.z}});
    offsets.push_back(j);
  }
  ordered_json& temperatures = out["temperatures"] = ordered_json::array();
  for (const TemperatureRecord& t : r.temperatures) {
    ordered_json j = origin(t.origin);
    j["text"] = t.text;
    temperatures.push_back(j);
  }
  ordered_json& errors = out["errors"] = ordered_json::array();
  for (const ErrorRecord& e : r.errors) {
    ordered_json j = origin(e.origin);
    j["number"] = e.number;
    if (!ErrorMeaning(e.number).empty()) j["meaning"] = ErrorMeaning(e.number);
    errors.push_back(j);
  }
  ordered_json& events = out["events"] = ordered_json::array();
  for (const EventRecord& e : r.events) {
    ordered_json j = origin(e.origin);
    j.update({{"code", e.code}, {"meaning", EventName(e.code)}});
    events.push_back(j);
  }
  ordered_json& timestamps = out["timestamps"] = ordered_json::array();
  for (const TimestampRecord& t : r.timestamps) {
    ordered_json j = origin(t.origin);
    j.update({{"year", t.year}, {"month", t.month}, {"day", t.day}, {"hour", t.hour}, {"minute", t.minute},
              {"second", t.second}});
    timestamps.push_back(j);
  }
  ordered_json& other = out["otherLines"] = ordered_json::array();
  for (const OtherLine& o : r.otherLines) other.push_back({{"line", o.line}, {"text", o.text}});
  ordered_json& malformed = out["malformed"] = ordered_json::array();
  for (const MalformedRecord& m : r.malformed)
    malformed.push_back({{"line", m.line}, {"field", m.field}, {"message", m.message}, {"text", m.text}});
  return out.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

std::string FormatResultsCsv(const MeasuredResults& r) {
  std::string text;
  for (const char* column : kColumns) text += std::string(text.empty() ? "" : ",") + column;
  text += "\n";
  for (const Row& row : Rows(r, true)) {
    std::map<std::string, std::string> cells = row.cells;
    cells["line"] = std::to_string(row.line);
    cells["machine"] = std::to_string(row.machine);
    cells["code"] = std::to_string(row.code);
    cells["record"] = row.record;
    for (size_t c = 0; c < std::size(kColumns); ++c) {
      if (c > 0) text += ",";
      auto it = cells.find(kColumns[c]);
      if (it != cells.end()) text += CsvField(it->second);
    }
    text += "\n";
  }
  return text;
}

std::string FormatMalformedRecords(const MeasuredResults& r) {
  std::string text;
  for (const MalformedRecord& m : r.malformed)
    text += "kolvane: line " + std::to_string(m.line) + ", field \"" + m.field + "\": " + m.message + "\n  " +
            CLiteral(platform::FromUtf8(m.text)) + "\n";
  return text;
}

}  // namespace kolvane::tools

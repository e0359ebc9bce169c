#include "interactive/heidenhain_table_edits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "interactive/table_text.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kolvane::interactive {

namespace {

constexpr const char* kFieldFormat = "%+7.4lf";        // a new tool, datum or preset value
constexpr const char* kCounterFormat = "%-7d %-8d";     // number and exchange counter
constexpr const char* kExchangeValueFormat = " %-8.4lf";
constexpr size_t kExchangeValues = kExchangeTableValues;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kMillimetreUnitsFrom = 0.5;  // UnitsExpected at or above: millimetres
constexpr size_t kMinimumPointField = 5;

template <class... Args>
std::string FormatNarrow(const char* format, const Args&... args) {
  return platform::ToNarrow(platform::Format(format, args...));
}

// Table text is read byte by byte: each byte one code unit, so that positions in
// the read text are columns of the table.
std::u16string Wide(std::string_view text) { return platform::Widen(text); }

size_t SkipWhiteSpace(std::string_view text, size_t pos) {
  while (pos < text.size() && platform::IsWhiteSpace(static_cast<unsigned char>(text[pos]))) ++pos;
  return pos;
}

// The leading integer of a line ("%d"), if any.
std::optional<int32_t> RowNumber(std::string_view line) { return platform::ScanInt(Wide(line)); }

// "%lf" from column, the number starting before limit: a blank field does not
// borrow the next field's number.
std::optional<double> FieldValue(std::string_view line, size_t column, size_t limit) {
  const size_t start = SkipWhiteSpace(line, column);
  if (start >= line.size() || start >= limit) return std::nullopt;
  return platform::ScanDouble(Wide(line.substr(start)));
}

// scanf's "<literal>%s" (" <literal>%s" when skipLeading): the line begins with
// literal and a word follows.
bool LiteralThenWord(std::string_view line, std::string_view literal, bool skipLeading = false) {
  const size_t start = skipLeading ? SkipWhiteSpace(line, 0) : 0;
  return line.substr(start, literal.size()) == literal && SkipWhiteSpace(line, start + literal.size()) < line.size();
}

// The lines of a tool table that the table sent for one tool is made of.
struct ToolLines {
  size_t begin = 0, header = 0, tool = 0;
};

// Without the begin line and the column header above the tool's line, the table
// sent would be one the control cannot load: nothing then.
std::optional<ToolLines> FindToolLines(const TableText& table, int32_t number) {
  std::optional<size_t> begin, header, tool;
  for (size_t i = 0; i < table.size() && !tool; ++i) {
    const std::string_view line = table.Line(i);
    if (!begin && LiteralThenWord(line, "BEG", /*skipLeading=*/true)) {
      begin = i;
    } else if (begin && !header && LiteralThenWord(line, "T")) {
      header = i;
    } else if (RowNumber(line) == number) {
      tool = i;
    }
  }
  if (!begin || !header || !tool) return std::nullopt;
  return ToolLines{*begin, *header, *tool};
}

std::string ToolTableToSend(const TableText& table, const ToolLines& lines) {
  std::string out;
  for (std::string_view part : {table.Line(lines.begin), table.Line(lines.header), std::string_view("0"),
                                table.Line(lines.tool), std::string_view("[END]")}) {
    out += part;
    out += "\r\n";
  }
  return out;
}

}  // namespace

std::optional<std::string> OriginalToolTable(std::string_view bytes, int32_t tool) {
  const TableText table(bytes);
  const auto lines = FindToolLines(table, tool);
  if (!lines) return std::nullopt;
  return ToolTableToSend(table, *lines);
}

std::optional<std::string> EditToolTable(std::string_view bytes, const ToolTableEdit& edit) {
  TableText table(bytes);
  const auto lines = FindToolLines(table, edit.tool);
  if (!lines) return std::nullopt;
  const size_t tool = lines->tool;

  const HeidenhainToolColumns& c = edit.columns;
  const size_t width = static_cast<size_t>(c.width);
  const size_t lengthAt = static_cast<size_t>(c.length), radiusAt = static_cast<size_t>(c.radius);
  const std::string_view line = table.Line(tool);
  const auto length = FieldValue(line, lengthAt, lengthAt + width);
  const auto radius = FieldValue(line, radiusAt, radiusAt + width);
  if (!length || !radius) return std::nullopt;

  const double newLength = *length - edit.dl, newRadius = *radius - edit.dd * 0.5;
  // A value that is no number would be written as a word ("+nan").
  if (!std::isfinite(newLength) || !std::isfinite(newRadius)) return std::nullopt;
  const std::string lengthText = FormatNarrow(kFieldFormat, newLength);
  const std::string radiusText = FormatNarrow(kFieldFormat, newRadius);
  if (lengthText.size() > width || radiusText.size() > width) return std::nullopt;
  // Both fields blanked first, then written, as the control's own editor does: a
  // radius field inside the length field keeps the radius.
  table.WriteField(tool, lengthAt, width, "");
  table.WriteField(tool, radiusAt, width, "");
  table.WriteField(tool, lengthAt, lengthText.size(), lengthText);
  table.WriteField(tool, radiusAt, radiusText.size(), radiusText);

  return ToolTableToSend(table, *lines);
}

namespace {

bool IsSign(char c) { return c == '+' || c == '-'; }
char At(std::string_view line, size_t i) { return i < line.size() ? line[i] : ' '; }

// The column header of a datum or preset table: the characters X, Y, Z, and where
// the header's next column begins after each of them.
struct PointColumns {
  std::array<long, 3> at{-1, -1, -1};  // X, Y, Z; -1 absent
  std::array<std::optional<size_t>, 3> next;  // the next header word, if any
  size_t width = 0;
};

std::optional<PointColumns> UsableHeader(std::string_view line) {
  PointColumns columns;
  const char axes[] = {'X', 'Y', 'Z'};
  for (size_t a = 0; a < 3; ++a) {
    const size_t at = line.find(axes[a]);
    if (at == std::string_view::npos) continue;
    columns.at[a] = static_cast<long>(at);
    size_t word = at;
    while (word < line.size() && !platform::IsWhiteSpace(static_cast<unsigned char>(line[word]))) ++word;
    const size_t next = SkipWhiteSpace(line, word);
    if (next < line.size()) columns.next[a] = next;
  }
  if (columns.at[0] < 0 || columns.at[1] < 0) return std::nullopt;
  const long width = std::min(std::labs(columns.at[1] - columns.at[0]), std::labs(columns.at[2] - columns.at[1]));
  if (width < static_cast<long>(kMinimumPointField)) return std::nullopt;
  columns.width = static_cast<size_t>(width);
  return columns;
}

// Where one axis's value stands in a row: from its header column, or from the
// column before it when the value's sign stands there, up to the next column's
// value (its header column, or the column before it where that value begins).
// For the last column of the header the field runs at least the header's field
// width, and over the whole value that stands in it.
struct RowField {
  size_t start = 0, end = 0;
};

RowField FieldOf(std::string_view row, std::string_view other, const PointColumns& columns, size_t axis) {
  const size_t at = static_cast<size_t>(columns.at[axis]);
  RowField field{at, at};
  const bool signBefore = IsSign(At(row, at - 1)) || (At(row, at - 1) == ' ' && IsSign(At(other, at - 1)));
  if (at > 0 && signBefore) field.start = at - 1;
  if (const auto next = columns.next[axis]) {
    // The next value begins one column early when it stands apart there (a sign,
    // say); a text running on into that column is the edited value's.
    const bool early = At(row, *next - 1) != ' ' && (IsSign(At(row, *next - 1)) || At(row, *next - 2) == ' ');
    field.end = early ? *next - 1 : *next;
  } else {
    field.end = at + columns.width;
    size_t value = SkipWhiteSpace(row, field.start);
    if (value < field.end) {
      while (value < row.size() && !platform::IsWhiteSpace(static_cast<unsigned char>(row[value]))) ++value;
      field.end = std::max(field.end, value);
    }
  }
  field.end = std::max(field.end, field.start);
  return field;
}

}  // namespace

std::optional<std::string> EditPointTable(std::string_view bytes, const PointTableEdit& edit) {
  TableText table(bytes);
  std::optional<PointColumns> columns;
  size_t headerLine = 0;
  for (size_t i = 0; i < table.size() && !columns; ++i) {
    const std::string_view line = table.Line(i);
    if (LiteralThenWord(line, "D") || LiteralThenWord(line, "N")) {
      columns = UsableHeader(line);
      headerLine = i;
    }
  }
  if (!columns) return std::nullopt;

  // Row A is the first row of its number; row B the first of its number at or
  // after row A, else the first above it.
  std::optional<size_t> source, target, targetAbove;
  for (size_t i = headerLine + 1; i < table.size(); ++i) {
    const auto number = RowNumber(table.Line(i));
    if (!number) continue;
    if (!source && *number == edit.sourceRow) source = i;
    if (*number == edit.targetRow) {
      if (source && !target) target = i;
      if (!source && !targetAbove) targetAbove = i;
    }
  }
  if (!target) target = targetAbove;
  if (!source || !target) return std::nullopt;

  const double corrections[] = {edit.dx, edit.dy, edit.dz};
  const std::string_view from = table.Line(*source), into = table.Line(*target);
  std::array<std::string, 3> texts;
  std::array<RowField, 3> fields;
  for (size_t a = 0; a < 3; ++a) {
    if (columns->at[a] < 0) continue;
    const RowField read = FieldOf(from, into, *columns, a);
    const auto current = FieldValue(from, read.start, read.end);
    if (!current) return std::nullopt;
    const double d = corrections[a];
    double value = *current - d;
    if (edit.preset) value = *current + (edit.unitsExpected >= kMillimetreUnitsFrom ? d : d * kMillimetresPerInch);
    // A value that is no number would be written as a word ("+nan").
    if (!std::isfinite(value)) return std::nullopt;
    texts[a] = FormatNarrow(kFieldFormat, value);
    fields[a] = FieldOf(into, from, *columns, a);
    // The new value must leave a blank before a value that follows it.
    const size_t room = fields[a].end - fields[a].start;
    const bool followed = At(into, fields[a].end) != ' ';
    if (texts[a].size() > room || (followed && texts[a].size() == room)) return std::nullopt;
  }
  for (size_t a = 0; a < 3; ++a)
    if (columns->at[a] >= 0)
      table.WriteField(*target, fields[a].start, fields[a].end - fields[a].start, texts[a]);
  return table.Bytes();
}

namespace {

struct ExchangeRow {
  int32_t number = 0;
  int32_t counter = 0;
  std::array<double, kExchangeValues> values{};
  size_t valuesAt = 0;  // where the first value's text begins
};

// "%d %d %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf": all twelve read.
std::optional<ExchangeRow> ReadExchangeRow(std::string_view line) {
  const std::u16string wide = Wide(line);
  std::u16string_view rest = wide;
  ExchangeRow row;
  const auto number = platform::ScanInt(rest, &rest);
  const auto counter = number ? platform::ScanInt(rest, &rest) : std::nullopt;
  if (!counter) return std::nullopt;
  row.number = *number;
  row.counter = *counter;
  row.valuesAt = SkipWhiteSpace(line, wide.size() - rest.size());
  for (double& value : row.values) {
    const auto read = platform::ScanDouble(rest, &rest);
    if (!read) return std::nullopt;
    value = *read;
  }
  return row;
}

}  // namespace

std::optional<ExchangeTableResult> EditExchangeTable(std::string_view bytes, const ExchangeTableEdit& edit) {
  const bool indexed = edit.pass != ExchangePass::kAcknowledge;
  if (indexed && (edit.index < 0 || edit.index >= static_cast<int32_t>(kExchangeValues))) return std::nullopt;
  TableText table(bytes);
  ExchangeTableResult result;
  bool anyRow = false;
  for (size_t i = 0; i < table.size(); ++i) {
    auto row = ReadExchangeRow(table.Line(i));
    if (!row) continue;
    anyRow = true;
    const int64_t counted = int64_t{row->counter} - 1;
    std::string text = FormatNarrow(kCounterFormat, row->number, counted);
    if (edit.pass == ExchangePass::kRead) result.value = row->values[static_cast<size_t>(edit.index)];
    if (edit.pass == ExchangePass::kWrite) {
      row->values[static_cast<size_t>(edit.index)] = edit.value;
      for (double value : row->values) text += FormatNarrow(kExchangeValueFormat, value);
    } else {
      // The number and the counter are rewritten, the values kept as they stand:
      // in their columns when the counters fit before them, else after one blank.
      if (text.size() < row->valuesAt) text.resize(row->valuesAt, ' ');
      if (!text.ends_with(' ')) text += ' ';
      text += table.Line(i).substr(row->valuesAt);
    }
    table.ReplaceLine(i, text);
  }
  if (!anyRow) return std::nullopt;
  result.table = table.Bytes();
  return result;
}

std::optional<PointTableName> ParsePointTableName(std::u16string_view file) {
  const size_t comma = file.find(u',');
  constexpr size_t kFirstCommaAfter = 3;
  if (!file.starts_with(u'$') || comma == std::u16string_view::npos || comma <= kFirstCommaAfter ||
      comma + 1 >= file.size())
    return std::nullopt;
  const std::u16string_view rows = file.substr(comma + 1);
  PointTableName name;
  const auto source = platform::ScanInt(rows);
  if (!source) return std::nullopt;
  name.sourceRow = name.targetRow = *source;
  const size_t second = rows.find(u',');
  if (second != std::u16string_view::npos) {
    const auto target = platform::ScanInt(rows.substr(second + 1));
    if (!target) return std::nullopt;
    name.targetRow = *target;
  }
  name.table = std::u16string(file.substr(1, comma - 1));
  if (name.table.find(u'.') == std::u16string::npos) {
    name.table += u".PR";
    name.preset = true;
  }
  return name;
}

}  // namespace kolvane::interactive

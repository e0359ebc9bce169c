// The edits the Heidenhain channel makes to the tables of the control, as pure
// functions of the table's bytes: the tool table, the datum and preset tables and
// the exchange table TAB1.TAB. Each returns the bytes to send back, or nothing when
// the table does not allow the edit; then nothing must be sent.
//
// Fields are read as C's scanf reads them ("%d", "%lf") and written with the
// channel's printf formats; an edit never writes past its field or into another
// line, and every byte it does not edit (line ends included) is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "interactive/heidenhain_options.h"

namespace kolvane::interactive {

struct ToolTableEdit {
  int32_t tool = 0;  // the tool number, 1 to 256
  double dd = 0.0;   // diameter correction; the radius changes by half of it
  double dl = 0.0;   // length correction
  HeidenhainToolColumns columns;
};

// The table to send for one tool (UPDTOOL.TXT): the begin line, the column header
// line, "0", the tool's line with length - dl and radius - dd / 2 written at their
// columns as "%+7.4lf", and "[END]", each ending in CR LF. Nothing when the table
// has no begin line (" BEG..."), no column header ("T...") after it, or no line of
// the tool after that; when a field holds no number; or when a new value is no
// finite number or does not fit its field.
std::optional<std::string> EditToolTable(std::string_view table, const ToolTableEdit& edit);

// The table to send that puts the tool's line back as table holds it: the lines of
// EditToolTable, unedited. Nothing where EditToolTable finds no lines.
std::optional<std::string> OriginalToolTable(std::string_view table, int32_t tool);

struct PointTableEdit {
  int32_t sourceRow = 0;  // row A: the values corrected
  int32_t targetRow = 0;  // row B: where the corrected values are written
  double dx = 0.0, dy = 0.0, dz = 0.0;
  // True for a preset table (the name got ".PR"): current + d, converted from inch
  // when unitsExpected is below 0.5. False: current - d.
  bool preset = true;
  double unitsExpected = 1.0;
};

// The table with the target row's X, Y and Z fields rewritten ("%+7.4lf") from the
// source row's values and the corrections; every other byte as it was. The column
// header is the first line beginning "D..." or "N..." that has an X and a Y with
// fields at least 5 wide (the smaller distance of Y from X and of Z from Y); the
// rows are the lines after it, named by their leading integer. An axis's field in
// a row begins at its header letter, or one column before it where the value's
// sign stands there, and ends where the next header column's value begins, so that
// an edit never reaches into the next column (the last column of the header
// takes at least the field width and the whole value standing in it). Nothing
// when there is no such header, either row is missing, a source field holds no
// number, or a new value is no finite number or does not fit its field with a
// blank before the next value.
std::optional<std::string> EditPointTable(std::string_view table, const PointTableEdit& edit);

enum class ExchangePass { kAcknowledge, kRead, kWrite };
inline constexpr int32_t kExchangeTableValues = 10;  // values 0 to 9 of a row

struct ExchangeTableEdit {
  ExchangePass pass = ExchangePass::kAcknowledge;
  int32_t index = 0;   // value 0 to 9 read or written
  double value = 0.0;  // the value written
};

struct ExchangeTableResult {
  std::string table;
  double value = 0.0;  // kRead: value index of the last row
};

// Every row of twelve fields ("%d %d" and ten "%lf") gets its exchange counter
// counted down: kAcknowledge and kRead rewrite the number and the counter
// ("%-7d %-8d") and keep the ten values' text as it stood, in its columns when the
// counters fit before it, else after one blank; kWrite replaces the whole row with
// the counters and the ten values, value index replaced (" %-8.4lf" each). Other
// lines stay as they are. Nothing when the index is outside 0 to 9 (kRead, kWrite)
// or the table has no twelve-field row.
std::optional<ExchangeTableResult> EditExchangeTable(std::string_view table, const ExchangeTableEdit& edit);

// The table and rows named by the work-offset file argument "$<table>,<row A>"
// or "$<table>,<row A>,<row B>".
struct PointTableName {
  std::u16string table;  // with ".PR" added when it had no extension
  int32_t sourceRow = 0;
  int32_t targetRow = 0;
  bool preset = false;   // ".PR" was added
};

// Nothing unless the text begins with "$", its first "," stands after position 3
// and before the last character, and the rows are integers.
std::optional<PointTableName> ParsePointTableName(std::u16string_view file);

}  // namespace kolvane::interactive

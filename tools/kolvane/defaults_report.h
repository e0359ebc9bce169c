// Every IDefaults answer of a machine's controller, in the member order of the
// interface, for `kolvane defaults`. Operations that take arguments are asked with
// the machine's own values (its tool, offset type, tables, units, precision) or a
// fixed sample text, and each row shows the arguments it was asked with. An answer
// that is a failure (a units macro of 0 makes DefaultInchMMTest fail, a dialect may
// not provide an operation) is part of the report, not an error of the tool.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "contract/interfaces.h"

namespace kolvane::tools {

struct DefaultsValue {
  std::string name;                                   // the output parameter
  std::variant<std::u16string, int64_t, double> value;
};

struct DefaultsRow {
  std::string operation;  // "DefaultLoadProbe"
  std::string arguments;  // "1", or empty
  HRESULT result = S_OK;
  std::vector<DefaultsValue> values;
};

// Asks every operation; throws Failure when the controller offers no machine
// definition (GetMachineDef through IController).
std::vector<DefaultsRow> CollectDefaults(IDefaults* controller);

// A table for the terminal: text values as C literals ("G65P9832\r\n").
std::string FormatDefaultsTable(const std::vector<DefaultsRow>& rows);

// A JSON array: [{"operation": ..., "arguments": ..., "result": "S_OK", "values": {...}}].
std::string FormatDefaultsJson(const std::vector<DefaultsRow>& rows);

// text as a C string literal without the quotes: CR as \r, LF as \n, tab as \t,
// backslash as \\, a double quote as \", other control characters as \xHH; UTF-8.
std::string CLiteral(std::u16string_view text);

}  // namespace kolvane::tools

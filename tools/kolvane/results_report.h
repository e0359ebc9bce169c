// The results that `kolvane results` read, as the user sees them: a table of the
// stored points and one of the other records (with the lines that were not records
// counted), JSON with everything, or CSV with one row per record. Numbers are
// written in the shortest form that reads back as the same double.
#pragma once

#include <string>
#include <string_view>

#include "results/measured_results.h"

namespace kolvane::tools {

std::string FormatResultsTable(const results::MeasuredResults& results, std::string_view dialect);

// {"dialect": ..., "records": n, "programs": [...], "points": [...], ..., "otherLines": [...],
// "malformed": [...]}; every record with its "line" and "machine".
std::string FormatResultsJson(const results::MeasuredResults& results, std::string_view dialect);

// A header and one row per record in the order of the lines; each record fills the
// columns it has.
std::string FormatResultsCsv(const results::MeasuredResults& results);

// One message per malformed record, for standard error: its line, its field, why,
// and the record's text.
std::string FormatMalformedRecords(const results::MeasuredResults& results);

}  // namespace kolvane::tools

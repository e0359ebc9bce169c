// The results that `kolvane results` reads, as the user sees them, written while
// the records arrive: CSV one row per record as it is read; JSON and the table,
// whose formats head each section with what only the end of the output tells (a
// count, the column widths, the summary line), put their sections aside in spools
// (spool.h) and write them whole at the end. Memory stays bounded for any output.
// Numbers are written in the shortest form that reads back as the same double.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "results/record_sink.h"
#include "tools/kolvane/output_file.h"

namespace kolvane::tools {

// A view of the records: fed by the reader, then finished with what the reading
// came to.
class ResultsOutput : public results::RecordSink {
 public:
  virtual void Finish(const results::ReadCounts& counts) = 0;
};

// The summary line, a table of the stored points, one of the other records and the
// first lines that were not records.
std::unique_ptr<ResultsOutput> MakeResultsTable(OutputFile& out, std::string label);

// {"dialect": ..., "records": n, "otherMachineRecords": n, "programs": [...], "points": [...], ...,
// "otherLines": [...], "malformed": [...], "notes": [...]}; every record with its "line" and "machine".
std::unique_ptr<ResultsOutput> MakeResultsJson(OutputFile& out, std::string dialect);

// A header and one row per record in the order they are read; each record fills the
// columns it has.
std::unique_ptr<ResultsOutput> MakeResultsCsv(OutputFile& out);

// The messages for standard error: each malformed record (its line, its field, why,
// and an excerpt of its text) and each note, the first few of each as they come and
// the number of the others at the end.
std::unique_ptr<ResultsOutput> MakeProblemReport(std::FILE* err);

// Text for a terminal: control characters (C0, DEL and C1) written as escapes.
std::string Printable(std::string_view utf8);
void AppendPrintable(std::string& out, std::string_view utf8);

}  // namespace kolvane::tools

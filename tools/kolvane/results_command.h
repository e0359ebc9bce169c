// `kolvane results`: the records that a program printed, read back from a capture
// of the output port, a port file or a result file, and shown as measured data.
#pragma once

#include <optional>
#include <string>

#include "tools/kolvane/commands.h"

namespace kolvane::tools {

struct ResultsOptions {
  std::string file;             // "-": standard input
  std::optional<int> machine;   // only this machine's records; its controller gives the dialect
  std::string dialect;          // empty: the machine's, else the FANUC form
  bool json = false;
  bool csv = false;
  std::string qif;              // also write the results as a QIF document there; empty: no
};

// The table, JSON or CSV on standard output, and the QIF document. Malformed records
// are listed on standard error and end the tool with kExitBadRecords after the
// output; a --machine that none of the records carries ends it with
// kExitUnknownMachine.
int RunResults(const CommonOptions& common, const ResultsOptions& options);

// The names --dialect takes, for the help text: "fanuc, haas, ...".
std::string ResultsDialectNames();

}  // namespace kolvane::tools

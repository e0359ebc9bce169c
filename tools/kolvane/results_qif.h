// `kolvane results --qif`: what a program printed as a QIF 3.0 results document.
// Each stored point is a point feature measurement; each evaluation a group feature
// measurement whose point set holds the points of its element (high, low) read
// since the element's last evaluation. The header names the program and the
// machine, the units come from the program-name record, the time of the inspection
// from the control's clock record where the dialect prints one.
#pragma once

#include <memory>
#include <string>

#include "tools/kolvane/results_report.h"

namespace kolvane::tools {

// Writes the document to path (under a temporary name until it is whole) when the
// reading is finished. source and form: the file the records came from and how
// they were printed.
std::unique_ptr<ResultsOutput> MakeResultsQif(std::string path, std::string source, std::string form);

}  // namespace kolvane::tools

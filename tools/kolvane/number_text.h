// Numbers as the tool writes them for people and for other programs alike.
#pragma once

#include <string>

namespace kolvane::tools {

// The shortest text that reads back as the same double: without an exponent for
// the values a machine measures ("0.0012", "-1234.5"), with one for the very small
// and very large ("1e-12").
std::string ShortestNumber(double value);
// The same, appended to out.
void AppendShortestNumber(std::string& out, double value);

}  // namespace kolvane::tools

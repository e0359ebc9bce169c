// Where a command's output goes: standard output, or a file written whole under a
// temporary name and renamed into place, in a directory that must exist.
#pragma once

#include <string>
#include <string_view>

namespace kolvane::tools {

// Writes contents to path, or to standard output when path is empty or "-"; what
// names the contents in messages. Throws Failure(kExitFile) when the directory is
// missing or the write fails; nothing is left at path then.
void WriteOutput(const std::string& path, std::string_view contents, const char* what);

}  // namespace kolvane::tools

// File helpers shared by every part that writes files.
#pragma once

#include <string>
#include <string_view>

namespace kolvane::platform {

// Whether WriteFileAtomically makes the missing directories of a path.
enum class MissingDirectories { kCreate, kFail };

// Writes contents to path so that no reader ever sees it half written: the data go
// to a temporary file in the same directory, are flushed to disk, and the file is
// renamed over path. Missing parent directories are created, or make the write
// fail. Returns false (and leaves any old file untouched) on failure; the temporary
// file is never left behind.
bool WriteFileAtomically(const std::string& path, std::string_view contents,
                         MissingDirectories directories = MissingDirectories::kCreate);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& contents);

// Joins two path components with the platform's separator ("/" on POSIX).
std::string JoinPath(const std::string& directory, const std::string& name);

// The platform's path separator as text.
const char* PathSeparator();

}  // namespace kolvane::platform

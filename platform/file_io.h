// File helpers shared by every part that writes files.
#pragma once

#include <functional>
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

// Reads standard input to its end as the bytes that arrive (in binary mode on
// Windows: no line-end translation, no end-of-file character), handing each piece
// to consume as soon as it is read. False when a read fails.
bool ReadStandardInput(const std::function<void(std::string_view)>& consume);

// Joins two path components with the platform's separator ("/" on POSIX).
std::string JoinPath(const std::string& directory, const std::string& name);

// The platform's path separator as text.
const char* PathSeparator();

}  // namespace kolvane::platform

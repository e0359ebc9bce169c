// Writing files so that they survive a crash: data flushed to the disk before a
// name points at them, and renames flushed with their directory.
#pragma once

#include <span>
#include <system_error>
#include <string>
#include <string_view>

namespace kolvane::platform {

// Creates path (failing when it already exists), writes the pieces one after the
// other, and flushes the data to the disk before closing. On any failure the file
// is removed and false is returned.
bool WriteNewFileDurably(const std::string& path, std::span<const std::string_view> pieces);

// Flushes the data of an existing file to the disk; false when it cannot.
bool SyncFile(const std::string& path);

// Flushes a directory's entries (names created or renamed in it) to the disk. True
// where the platform needs no such step.
bool SyncDirectory(const std::string& directory);

// Renames from over to, replacing it; ec tells what failed. On Windows a name that
// another program has open for reading cannot be replaced until it is closed, so the
// rename is tried again for a while there; elsewhere a rename replaces an open file
// at once.
void RenameOver(const std::string& from, const std::string& to, std::error_code& ec);

}  // namespace kolvane::platform
